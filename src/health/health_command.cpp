/*
 * Carries the health command from its arguments to the process's exit code. The arguments become
 * HealthOptions, these and the server settings become one HealthFacts, and ReportHealth prints
 * what the checks make of it and picks the code. Bad arguments leave early with the usage on
 * `err`, and --help leaves early with the usage on `out`. Facts that cannot be gathered still
 * yield a line in the normal format, as a single CRITICAL result.
 */
#include "health/health_command.h"

#include <charconv>
#include <ctime>
#include <exception>
#include <ostream>
#include <string>
#include <vector>

#include "common/field_list.h"
#include "common/rec_class.h"
#include "health/health_checks.h"
#include "health/health_result.h"
#include "office/office_folders.h"
#include "platform/program_path.h"
#include "tools/qmxc_options.h"

namespace qmx {
namespace {

constexpr std::string_view kCommand = "health";
// An hour: far beyond what a monitoring system waits, still a bound.
constexpr long kMaxTimeoutSeconds = 3600;

constexpr std::string_view kUsage =
    "usage: qmxctl health [--timeout SECONDS]\n"
    "Checks DsQMX, SvQMX, MariaDB, the free space of Temp/ and of the user-file\n"
    "folder, and the nightly backups; prints one line per check:\n"
    "  OK|WARNING|CRITICAL <check>: <detail>\n"
    "  --timeout SECONDS  how long each server may take to answer (1 to 3600,\n"
    "                     default 10)\n"
    "Exit status: 0 all OK, 1 a WARNING, 2 a CRITICAL, 64 bad arguments.\n";

std::chrono::seconds TimeoutValue(std::string_view text) {
  long value = 0;
  // The number must fill the whole text: for "10s" the parse stops at the "s", so `end` falls
  // short and the value is refused. A number too big for long sets `error`, while 0 and 3601 parse
  // but fail the range test.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1 ||
      value > kMaxTimeoutSeconds) {
    throw UsageError("--timeout needs a whole number from 1 to " +
                     std::to_string(kMaxTimeoutSeconds) + ", not \"" + std::string(text) + "\"");
  }
  return std::chrono::seconds(value);
}

// Throws SettingsError when the settings file cannot be read.
HealthFacts GatherFacts(const HealthOptions& options) {
  HealthFacts facts;
  facts.settings = LoadServerSettings();
  facts.db_port = RecClass().DbServerPort();
  facts.message_port = RecClass().MessageServerPort();
  // Temp lies beside the program's folder, not in it: an executable in /srv/qmx/bin gives
  // /srv/qmx/Temp.
  facts.temp_folder = platform::ExecutableFolder().parent_path() / "Temp";
  facts.user_file_folder = UserFileFolder(facts.settings);
  facts.timeout = options.timeout;
  facts.now = std::time(nullptr);
  return facts;
}

}  // namespace

HealthOptions ParseHealthArguments(std::span<const std::string_view> arguments) {
  HealthOptions options;
  bool command = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // Needs no command word and leaves the arguments after it unread. The fresh object also drops
    // a timeout read before.
    if (argument == "--help") return {.help = true};
    if (argument == "--timeout") {
      // Checked before the ++i below, which would otherwise read past the end. The next word is
      // taken as the value whatever it is, so "--timeout --help" is an error and not a call for
      // help.
      if (i + 1 == arguments.size()) throw UsageError("--timeout needs a value");
      options.timeout = TimeoutValue(arguments[++i]);
    } else if (EqualsIgnoreAsciiCase(argument, kCommand) && !command) {
      command = true;
    } else {
      throw UsageError("unknown argument \"" + std::string(argument) + "\"");
    }
  }
  if (!command) throw UsageError("no command given");
  return options;
}

int RunHealthCheck(std::span<const std::string_view> arguments, std::ostream& out,
                   std::ostream& err) {
  HealthOptions options;
  try {
    options = ParseHealthArguments(arguments);
  } catch (const UsageError& error) {
    err << "qmxctl: " << error.what() << '\n' << kUsage;
    return kHealthUsage;
  }
  if (options.help) {
    out << kUsage;
    return kHealthOk;
  }
  HealthFacts facts;
  try {
    facts = GatherFacts(options);
  } catch (const std::exception& error) {
    // Without the settings (SettingsError) no check knows where to look.
    const HealthResult unreadable{HealthLevel::kCritical, "Settings", error.what()};
    // The one result is passed as a span of length 1, so this failure gets the same escaping and
    // the same exit code, 2, as a failed check.
    return ReportHealth(std::span(&unreadable, 1), out);
  }
  const std::vector<HealthResult> results = RunHealthChecks(facts);
  return ReportHealth(results, out);
}

}  // namespace qmx
