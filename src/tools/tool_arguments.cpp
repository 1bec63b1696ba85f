/*
 * Walks a tool's arguments once from left to right, sorting them into words, flags and options
 * with a value, and leaves the meaning of each option to `take`.
 */
#include "tool_arguments.h"

#include <algorithm>
#include <string>

namespace qmx {

bool ForEachToolArgument(std::span<const std::string_view> arguments,
                         std::vector<std::string_view>& words,
                         std::initializer_list<std::string_view> flags,
                         const ToolOptionTaker& take) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--help" || argument == "-h") return false;
    if (!argument.starts_with("--")) {
      words.push_back(argument);
      continue;
    }
    if (std::find(flags.begin(), flags.end(), argument) != flags.end()) {
      take(argument, std::string_view());
      continue;
    }
    if (i + 1 == arguments.size()) throw UsageError(std::string(argument) + " wants a value");
    // The next argument is the value whatever it looks like, so after an option that wants one,
    // "--help" is a value and no call for help.
    const std::string_view value = arguments[++i];
    if (!take(argument, value)) throw UsageError("unknown option " + std::string(argument));
  }
  return true;
}

}  // namespace qmx
