/*
 * Turns the argument words into QmxctlOptions in one pass from left to right, followed by checks
 * on combinations. Options and the command may come in either order, which is why the rules tying
 * --reset and --handle to "stats" wait until the loop is done. Numbers go through PositiveNumber,
 * and each refusal is a UsageError whose text names the problem.
 */
#include "tools/qmxctl_options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

#include "common/field_list.h"
#include "tools/qmxc_options.h"

namespace qmx {
namespace {

// Kept in lower case, since the matching entry itself becomes options.command: "STOP" is stored as
// "stop", and later code compares it exactly.
constexpr std::array<std::string_view, 7> kCommands = {"start", "stop",   "restart", "update",
                                                       "close", "status", "stats"};
// A day: more than any command may take, still a bound.
constexpr long kMaxTimeoutSeconds = 86400;

// A whole number from 1 to `maximum`, the whole argument.
long PositiveNumber(std::string_view text, long maximum, std::string_view option) {
  long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that does not fit, so "30s" reads 30 and is refused by
  // the `end` check. Empty text or a number too large for long sets `error`, and "-5" fails the
  // lower bound.
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > maximum) {
    throw UsageError(std::string(option) + " needs a whole number from 1 to " +
                     std::to_string(maximum) + ", not \"" + std::string(text) + "\"");
  }
  return value;
}

}  // namespace

QmxctlOptions ParseQmxctlArguments(std::span<const std::string_view> arguments) {
  QmxctlOptions options;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--help") {
      // A fresh object drops what was parsed before: "stop --help" returns no command. Words after
      // --help are not looked at, but a bad one before it has already thrown.
      QmxctlOptions help;
      help.help = true;
      return help;
    }
    if (argument == "--reset") {
      options.reset = true;
      continue;
    }
    if (argument == "--handle" || argument == "--timeout") {
      if (i + 1 == arguments.size()) throw UsageError(std::string(argument) + " needs a value");
      // The next word is taken as the value whatever it looks like, so "--timeout --help" is
      // refused as a bad number.
      const std::string_view value = arguments[++i];
      if (argument == "--handle") {
        options.handle = PositiveNumber(value, std::numeric_limits<int32_t>::max(), argument);
      } else {
        options.timeout = std::chrono::seconds(PositiveNumber(value, kMaxTimeoutSeconds, argument));
      }
      continue;
    }
    auto known = std::find_if(kCommands.begin(), kCommands.end(), [&](std::string_view command) {
      return EqualsIgnoreAsciiCase(command, argument);
    });
    if (known == kCommands.end()) {
      throw UsageError("unknown argument \"" + std::string(argument) + "\"");
    }
    // Even the same command twice is refused, whereas a repeated --handle or --timeout simply
    // replaces the earlier value.
    if (!options.command.empty()) throw UsageError("give one command only");
    options.command = *known;
  }
  if (options.command.empty()) throw UsageError("no command given");
  // The figures come from both servers, each found in the run folder.
  if (options.command == "stats" && options.handle) {
    throw UsageError("--handle does not go with stats");
  }
  if (options.reset && options.command != "stats") throw UsageError("--reset goes with stats only");
  return options;
}

}  // namespace qmx
