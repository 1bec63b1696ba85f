// Small pieces that every benchmark program shares: reading counts from its
// arguments and printing figures in columns.
#pragma once

#include <cstddef>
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

// `value` with `decimals` digits after the point.
std::string Fixed(double value, int decimals);
// `text` right-aligned in `width` characters.
std::string Padded(std::string text, size_t width);

}  // namespace qmx::bench
