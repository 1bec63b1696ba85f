// Small pieces that every benchmark program shares: reading its options and
// counts from its arguments, ending on an error, printing figures in columns.
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <exception>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qmx::bench {

// A bad command line; the program prints it with its usage.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// `text` as a whole number from `low` to `high`; UsageError naming `what` otherwise.
int ParseCount(std::string_view text, std::string_view what, int low, int high);

// Hands each "--name value" pair of the command line to `take(name, value)`,
// and each of the `flags` that stands alone to `take(flag, "")`; false when
// --help or -h stands among them. A name without a value is a UsageError.
template <typename Take>
bool ForEachOption(int argc, char** argv, Take take,
                   std::initializer_list<std::string_view> flags = {}) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view name = argv[i];
    if (name == "--help" || name == "-h") return false;
    if (std::find(flags.begin(), flags.end(), name) != flags.end()) {
      take(name, std::string_view());
      continue;
    }
    if (i + 1 == argc) throw UsageError("unknown option or missing value: " + std::string(name));
    take(name, std::string_view(argv[++i]));
  }
  return true;
}

// The options that `parse` reads from the command line, which it gives as
// nothing for --help. When there are none to run with, the usage has been
// printed and `exit_code` is 0 (after --help) or 2 (after a bad command line).
template <typename Parse>
auto ParseOrExplain(std::string_view program, std::string_view usage, Parse parse, int& exit_code)
    -> decltype(parse()) {
  try {
    auto options = parse();
    if (!options) {
      std::cout << usage;
      exit_code = 0;
    }
    return options;
  } catch (const std::exception& error) {
    std::cerr << program << ": " << error.what() << '\n' << usage;
    exit_code = 2;
    return std::nullopt;
  }
}

// The program's exit status from `run`; an exception that escapes it is
// printed after the program's name and ends it with status 1.
int RunProgram(std::string_view program, int (*run)(int, char**), int argc, char** argv);

// `value` with `decimals` digits after the point.
std::string Fixed(double value, int decimals);
// `text` right-aligned in `width` characters.
std::string Padded(std::string text, size_t width);

}  // namespace qmx::bench
