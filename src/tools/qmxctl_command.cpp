/*
 * Carries one qmxctl call from arguments to exit code. RunQmxctl parses the words, then either
 * passes "stats" on to ShowStats or lets SendCommand make one round trip through
 * QueryMessageServer. A server is addressed by its process id, which serves as the window handle,
 * so finding it means matching the process list against the windows in the run folder. The raw
 * code page 949 reply decides the exit code, and a UTF-8 rendering of it is what the user sees.
 */
#include "tools/qmxctl_command.h"

#include <filesystem>
#include <ostream>
#include <string>

#include "common/codepage.h"
#include "common/field_list.h"
#include "tools/qmxc_options.h"
#include "tools/qmxctl_options.h"
#include "tools/qmxctl_stats.h"

namespace qmx {
namespace {

constexpr std::string_view kMessageServer = "SvQMX";
constexpr std::string_view kAccepted = "OK";

constexpr std::string_view kUsage =
    "usage: qmxctl start|stop|restart|update|close|status [--handle PID] [--timeout SECONDS]\n"
    "       qmxctl stats [--reset] [--timeout SECONDS]\n"
    "       qmxctl health [--timeout SECONDS]\n"
    "Sends a control command to the running message server (SvQMX) and shows its reply.\n"
    "  --handle PID       the server's window handle (its process id); default: the\n"
    "                     running SvQMX whose window is in $TARVO_RUN_DIR\n"
    "  --timeout SECONDS  how long to wait for the reply (default 120: \"stop\" waits\n"
    "                     for the clients to leave)\n"
    "Exit status:\n"
    "  0   the server carried the command out (its reply begins with OK)\n"
    "  1   the server refused it (ERROR and the reason)\n"
    "  2   no running SvQMX, or no answer in time\n"
    "  64  bad arguments\n"
    "\"stats\" prints, as one table, the calls of DsQMX's operations (count, reply\n"
    "statuses, total and largest time) and of SvQMX's message-port commands, with\n"
    "SvQMX's accepted and refused connections and dropped clients, counted since\n"
    "the server started or was last reset. With --reset it prints them and clears\n"
    "them in the same step. It exits 0 when both servers answered; a server that\n"
    "does not run or answer is named in one line on stderr, and it exits 2.\n"
    "\"health\" checks DsQMX, SvQMX, MariaDB, the free disk space and the nightly\n"
    "backups, one line each (OK, WARNING or CRITICAL), for a monitoring system; it\n"
    "exits 0 when all are OK, 1 on a WARNING, 2 on a CRITICAL, 64 on bad arguments.\n"
    "  --timeout SECONDS  how long each server may take to answer (default 10)\n";

// The reply in UTF-8; a byte that is not part of a code page 949 character
// goes out as it came, so that nothing of the reply is lost.
std::string ReplyForTerminal(std::string_view cp949) {
  // The whole reply is tried first; the character-by-character pass below runs only when some part
  // of it cannot be converted.
  try {
    return Cp949ToUtf8(cp949);
  } catch (const CodePageError&) {
  }
  std::string utf8;
  for (size_t i = 0; i < cp949.size();) {
    // In code page 949 a byte from 0x81 up leads a two-byte character and lower ones stand alone.
    // At the end of the text substr cuts the pair short, so a lone last lead byte is tried as one
    // byte and reads nothing past the reply.
    const size_t length = static_cast<unsigned char>(cp949[i]) >= 0x81 ? 2 : 1;
    const std::string_view character = cp949.substr(i, length);
    try {
      utf8 += Cp949ToUtf8(character);
      i += character.size();
    } catch (const CodePageError&) {
      // Only one byte is passed over, so the next one gets its own chance: if the pair 0xFF 0x41
      // is refused, 0xFF goes out raw and 0x41 is then read as "A".
      utf8 += cp949[i];
      ++i;
    }
  }
  return utf8;
}

// Without a line break find gives npos and the whole text is the line. "OK\r\ndone" gives "OK",
// and an empty text gives an empty line.
std::string_view FirstLine(std::string_view text) {
  std::string_view line = text.substr(0, text.find('\n'));
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

int SendCommand(const QmxctlOptions& options, std::ostream& out, std::ostream& err) {
  const ControlExchange exchange =
      QueryMessageServer(options.handle, options.command, options.timeout);
  if (!exchange.server) {
    err << "qmxctl: no running SvQMX\n";
    return kQmxctlNoServer;
  }
  // Must come after the server check, because the message dereferences exchange.server.
  if (!exchange.reply) {
    err << "qmxctl: SvQMX (" << *exchange.server << ") did not answer\n";
    return kQmxctlNoServer;
  }
  const std::string& reply = *exchange.reply;
  std::string shown = ReplyForTerminal(reply);
  if (!shown.empty() && !shown.ends_with('\n')) shown += '\n';
  out << shown << std::flush;
  // The first line has to equal "OK" exactly, in the reply as received: "OK\nmore" counts as
  // delivered, while "OK 3" or an empty reply counts as refused.
  return FirstLine(reply) == kAccepted ? kQmxctlDelivered : kQmxctlRefused;
}

}  // namespace

std::optional<platform::WindowHandle> FindServer(
    const std::vector<platform::ProcessEntry>& processes, std::string_view name) {
  std::optional<platform::WindowHandle> found;
  for (const platform::ProcessEntry& process : processes) {
    if (EqualsIgnoreAsciiCase(process.exe_name, name) &&
        std::filesystem::exists(platform::WindowEndpointPath(process.pid))) {
      // No early exit: a later match replaces an earlier one, so the result is the newest server
      // only as long as `processes` lists older ones first.
      found = process.pid;
    }
  }
  return found;
}

ControlExchange QueryMessageServer(std::optional<platform::WindowHandle> handle,
                                   std::string_view command, std::chrono::milliseconds timeout) {
  ControlExchange exchange;
  // A given handle skips the search altogether, so `server` can be empty only when no handle was
  // given and FindServer found nothing.
  exchange.server = handle ? handle : FindServer(platform::ListProcesses(), kMessageServer);
  if (exchange.server) {
    exchange.reply =
        platform::QueryWindow(*exchange.server, platform::kFrameControl, command, timeout);
  }
  return exchange;
}

// Help goes to `out` with exit code 0, while a bad argument puts its message and the same usage on
// `err`. Only UsageError is turned into an exit code here; other exceptions pass to the caller.
int RunQmxctl(std::span<const std::string_view> arguments, std::ostream& out, std::ostream& err) {
  try {
    const QmxctlOptions options = ParseQmxctlArguments(arguments);
    if (options.help) {
      out << kUsage;
      return kQmxctlDelivered;
    }
    if (options.command == "stats") return ShowStats(options, out, err);
    return SendCommand(options, out, err);
  } catch (const UsageError& error) {
    err << "qmxctl: " << error.what() << '\n' << kUsage;
    return kQmxctlUsage;
  }
}

}  // namespace qmx
