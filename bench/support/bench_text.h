// Small pieces that every benchmark program shares: reading counts from its
// arguments and printing figures in columns.
#pragma once

#include <cstddef>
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

// `value` with `decimals` digits after the point.
std::string Fixed(double value, int decimals);
// `text` right-aligned in `width` characters.
std::string Padded(std::string text, size_t width);

}  // namespace qmx::bench
