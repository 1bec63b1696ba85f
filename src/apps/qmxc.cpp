// qmxc: sends one request to the database server as a desktop client does
// and shows the reply: its status, its fields and the tables of its result
// file. Texts are UTF-8 on the terminal and code page 949 on the wire.
#include <chrono>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/db_client.h"
#include "common/rec_class.h"
#include "tools/qmxc_options.h"
#include "tools/reply_text.h"
#include "tools/tool_main.h"
#include "tools/upload_table.h"
#include "tools/whole_file.h"

namespace qmx {
namespace {

// Run and Exchange return these statuses, and kUsage spells out the same numbers under "Exit
// status", so a change here has to be made in that text too.
constexpr int kReplyExit = 0;
constexpr int kNoReplyExit = 1;
constexpr int kUsageExit = 2;
constexpr int kConnectExit = 3;
constexpr int kFileExit = 4;

constexpr std::string_view kUsage =
    "usage: qmxc [--host H] [--port P] [--timeout S] CMD PROC [name=value ...]\n"
    "            [--fields-stdin] [--upload FILE | --upload-table FILE] [--out FILE]\n"
    "Sends one request to the database server (DsQMX) and shows its reply.\n"
    "  CMD PROC       the request family (DBUse, DBCreate, DBTransfer, DBUseIsam) and\n"
    "                 the operation\n"
    "  name=value     the request's fields (UTF-8), sent in the order given; the value\n"
    "                 may hold \"=\" but no line break; \"name=\" sends nothing\n"
    "  --host H       the server's address (default 127.0.0.1)\n"
    "  --port P       its port (default: the setting DsPort, else 6719)\n"
    "  --timeout S    seconds for the whole exchange, fractions allowed (default 30)\n"
    "  --fields-stdin also read name=value lines from standard input, after those of\n"
    "                 the command line: the way to send a password, which a command\n"
    "                 line would show to every user of the machine\n"
    "  --upload FILE  send the file's bytes as the request's upload block\n"
    "  --upload-table FILE\n"
    "                 send a table as the upload, as a desktop client does: a UTF-8\n"
    "                 text, tab-separated, its first line naming the columns; in a\n"
    "                 cell \\n is a line break, \\t a tab, \\\\ a backslash, and an\n"
    "                 empty cell no value\n"
    "  --out FILE     save the raw result file to FILE instead of showing it\n"
    "Prints the reply's status, its fields and every table of its result file. A\n"
    "result file that holds no tables (a stored file) is only saved, with --out.\n"
    "Exit status:\n"
    "  0  a reply arrived, whatever its status\n"
    "  1  no whole reply: the time limit passed, the connection closed, the answer\n"
    "     was no reply line, or its result file was too large to accept\n"
    "  2  bad arguments, or a table for --upload-table that cannot be sent\n"
    "  3  no connection to the server\n"
    "  4  a file could not be read or written (--upload, --out, the settings file)\n";

// Puts the file's path in front of an UploadTableError, because UploadTableStream is handed only
// the bytes and cannot name the file. Exceptions of other types pass through unchanged.
std::string UploadTable(const std::string& path) {
  try {
    return UploadTableStream(ReadWholeFile(path));
  } catch (const UploadTableError& error) {
    throw UploadTableError(path + ": " + error.what());
  }
}

// With --out the result file is saved, not shown.
std::string ResultText(const DbReply& reply, const QmxcOptions& options) {
  if (!options.out_path) return ResultFileText(reply);
  // Written before the text about it is built, so an exception from the write leaves no message
  // that claims a saved file.
  WriteWholeFile(*options.out_path, reply.result_file);
  return SavedResultText(reply.result_file.size(), *options.out_path);
}

// Gathers the local inputs (upload file, upload table, port setting) before the client exists, so
// a failure in one of them ends the run with nothing sent.
int Exchange(const QmxcOptions& options) {
  DbRequest request{options.cmd, options.proc, options.fields.Text(), ""};
  if (options.upload_path) request.upload = ReadWholeFile(*options.upload_path);
  if (options.upload_table_path) request.upload = UploadTable(*options.upload_table_path);
  int port = 0;
  try {
    // RecClass is consulted only without --port, so settings that cannot be read do not matter
    // when the port is given.
    port = options.port ? *options.port : RecClass().DbServerPort();
  } catch (const std::exception& error) {
    // A settings failure, whatever its exception type, becomes a FileError, which Run turns into
    // exit status 4.
    throw FileError(std::string("cannot read the settings: ") + error.what());
  }
  // Rounds to the nearest millisecond: 2.5 seconds gives 2500 ms, and 1.0007 seconds gives 1001 ms
  // where a duration_cast would cut it to 1000.
  const auto time_limit = std::chrono::round<std::chrono::milliseconds>(
      std::chrono::duration<double>(options.timeout_seconds));
  DbClient client(options.host, port, {.time_limit = time_limit});
  const DbReply reply = client.Exchange(request);

  // Without a default case, an outcome that has no branch of its own leaves the switch and ends
  // like a timeout: the error on stderr and status 1.
  switch (reply.outcome) {
    case DbOutcome::kReply:
      // The operands of << are evaluated from left to right, so the status and fields have already
      // gone to std::cout when ResultText runs; they are not held back if saving the file throws.
      std::cout << ReplyText(reply) << ResultText(reply, options) << std::flush;
      return kReplyExit;
    // The reply's own text is still shown here, but the status is 1 because its result file is
    // missing; with --out nothing is saved.
    case DbOutcome::kResultTooLarge:
      std::cout << ReplyText(reply) << std::flush;
      std::cerr << "qmxc: " << reply.error << '\n';
      return kNoReplyExit;
    case DbOutcome::kConnectFailed:
      std::cerr << "qmxc: " << reply.error << '\n';
      return kConnectExit;
    case DbOutcome::kTimedOut:
    case DbOutcome::kClosed:
    case DbOutcome::kNotAReply:
      break;
  }
  std::cerr << "qmxc: " << reply.error << '\n';
  return kNoReplyExit;
}

// Turns exception types into exit statuses. A table that cannot be sent shares status 2 with bad
// arguments but does not print the usage, since the command line itself was well formed. Other
// exceptions leave Run for RunToolMain.
int Run(int argc, char** argv) {
  try {
    // With argc 0 there is no program name to skip, and argv + 1 would lie beyond the end of the
    // range.
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const QmxcOptions options = ParseQmxcArguments(arguments, std::cin);
    if (options.help) {
      std::cout << kUsage;
      return kReplyExit;
    }
    return Exchange(options);
  } catch (const UsageError& error) {
    std::cerr << "qmxc: " << error.what() << '\n' << kUsage;
    return kUsageExit;
  } catch (const UploadTableError& error) {
    std::cerr << "qmxc: " << error.what() << '\n';
    return kUsageExit;
  } catch (const FileError& error) {
    std::cerr << "qmxc: " << error.what() << '\n';
    return kFileExit;
  }
}

}  // namespace
}  // namespace qmx

int main(int argc, char** argv) {
  return qmx::RunToolMain("qmxc", qmx::Run, argc, argv, qmx::kNoReplyExit);
}
