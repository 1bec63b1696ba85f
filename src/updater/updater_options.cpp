/*
 * Turns the argument list into UpdaterOptions or throws UpdaterUsageError. One pass sorts options
 * from positional arguments, and the rules that need the whole line, such as options that exclude
 * each other, are checked after it. Bad handles and bad waits are treated differently: a handle
 * that does not parse becomes 0, a wait that does not parse is refused.
 */
#include "updater/updater_options.h"

#include <algorithm>
#include <charconv>
#include <chrono>

namespace qmx::up {
namespace {

constexpr size_t kMostPositional = 3;

constexpr std::string_view kUsage =
    "Usage: UpSvQMX [options] [<SvQMX handle> [<DsQMX handle> [<hand-over file>]]]\n"
    "\n"
    "Installs the update files listed in <hand-over file> (a bare name ending in\n"
    "\".upt\" in the installation's Temp/ folder), as the message server starts it.\n"
    "Without a hand-over file it only runs the servers (or the file check, --check).\n"
    "The handles are the servers' process ids; 0 or absent: that server is not running.\n"
    "Without a window, the servers are run after every report; the exit code is 1\n"
    "when a file could not be installed, 0 otherwise.\n"
    "\n"
    "Options:\n"
    "  --headless             run without a window, also where a display is\n"
    "  --check                compare the installed files with the maker's site and\n"
    "                         install those that differ\n"
    "  --rollback             close the servers, put back the files the last\n"
    "                         installation replaced and run the servers again\n"
    "  --server-wait-ms <ms>  how long each server may take to close before the\n"
    "                         installation gives up (default 500000)\n"
    "  --start-wait-ms <ms>   how long a database server started after its program\n"
    "                         was replaced may take to open its window before the\n"
    "                         old files are put back (default 30000)\n"
    "  --help                 this text\n";

// A window handle as the message server passes it; anything else is 0.
platform::WindowHandle HandleOf(const std::string& text) {
  // from_chars must consume the whole text: "4711" gives 4711, while "", "12x", "-5" and a number
  // too large for the type all give 0.
  platform::WindowHandle handle = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), handle);
  if (error != std::errc() || end != text.data() + text.size() || handle < 0) return 0;
  return handle;
}

std::chrono::milliseconds MillisecondsOf(std::string_view option, const std::string& text) {
  // With the same whole-text test, "500" is taken and "500x" refused; "0" falls below the range,
  // and "86400000" is its last valid value.
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A day at most: a deadline past the clock's range would never come.
  constexpr long long kMostMilliseconds = 24LL * 60 * 60 * 1000;
  if (error != std::errc() || end != text.data() + text.size() || value < 1 ||
      value > kMostMilliseconds) {
    throw UpdaterUsageError(std::string(option) +
                            " needs a whole number of milliseconds from 1 to 86400000");
  }
  return std::chrono::milliseconds(value);
}

std::string Trimmed(const std::string& text) {
  // For two spaces, "a.upt" and a tab, first is 2 and the last kept index is 6, so 6 - 2 + 1 = 5
  // characters remain. Text of blanks alone becomes empty, which counts as no hand-over file.
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

UpdaterOptions ParseUpdaterOptions(const std::vector<std::string>& args) {
  UpdaterOptions options;
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& argument = args[i];
    const auto value = [&]() -> const std::string& {
      // Moving i on here makes the loop skip the value. The next argument is taken whatever it
      // looks like: in "--server-wait-ms --check" the value is "--check", which MillisecondsOf
      // then refuses.
      if (i + 1 == args.size()) throw UpdaterUsageError(argument + " needs a value");
      return args[++i];
    };
    if (argument == "--help") {
      // Parsing goes on, so a later malformed argument still throws and the help is not reached.
      options.help = true;
    } else if (argument == "--headless") {
      // Read by the program before the options, to choose its front end.
    } else if (argument == "--check") {
      options.check = true;
    } else if (argument == "--rollback") {
      options.rollback = true;
    } else if (argument == "--server-wait-ms") {
      options.timings.close_limit = MillisecondsOf(argument, value());
    } else if (argument == "--start-wait-ms") {
      options.timings.start_limit = MillisecondsOf(argument, value());
    } else if (argument.starts_with("--")) {
      // Only two dashes mark an option; "-5" goes on as a positional argument and, as a handle,
      // becomes 0.
      throw UpdaterUsageError("unknown option \"" + argument + "\"");
    } else if (positional.size() == kMostPositional) {
      throw UpdaterUsageError("at most three arguments: two handles and a hand-over file");
    } else {
      positional.push_back(argument);
    }
  }
  if (options.check && options.rollback) {
    throw UpdaterUsageError("--check and --rollback do not go together");
  }
  // Short limits are looked at as often as they need.
  options.timings.wait_step = std::min(
      {options.timings.wait_step, options.timings.close_limit, options.timings.start_limit});
  // Missing arguments become empty strings, so the three lookups below stay in range; a single
  // argument "12" gives message_server 12, database_server 0 and no hand-over name.
  positional.resize(kMostPositional);
  options.message_server = HandleOf(positional[0]);
  options.database_server = HandleOf(positional[1]);
  options.hand_over_name = Trimmed(positional[2]);
  if (!options.hand_over_name.empty() && (options.check || options.rollback)) {
    throw UpdaterUsageError("a hand-over file goes with neither --check nor --rollback");
  }
  return options;
}

std::string_view UpdaterUsage() {
  return kUsage;
}

}  // namespace qmx::up
