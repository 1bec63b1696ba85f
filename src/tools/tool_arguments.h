// The command line of a tool that takes words and "--name value" options:
// how it is walked, and the error that a bad one throws.
#pragma once

#include <functional>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace qmx {

// Arguments that cannot make a request; the message names the argument.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Takes one option (a flag with an empty value); false for a name it does
// not know.
using ToolOptionTaker = std::function<bool(std::string_view name, std::string_view value)>;

// Walks `arguments` (without the program's name) in order: an argument that
// does not start with "--" goes to `words`, one of `flags` to take(flag, ""),
// any other with the argument after it to take(name, value). Returns false
// at the first "--help" or "-h". Throws UsageError for a name without a value
// ("--x wants a value") and for one that `take` does not know ("unknown
// option --x").
bool ForEachToolArgument(std::span<const std::string_view> arguments,
                         std::vector<std::string_view>& words,
                         std::initializer_list<std::string_view> flags,
                         const ToolOptionTaker& take);

}  // namespace qmx
