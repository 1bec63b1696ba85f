/*
 * Turns option text into range-checked numbers, runs a program's body so that a standard exception
 * becomes an exit status, and formats figures for columns.
 */
#include "bench_text.h"

#include <charconv>
#include <cstdio>

namespace qmx::bench {

int ParseCount(std::string_view text, std::string_view what, int low, int high) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing characters, as in "12x"; empty text already fails with an
  // error.
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    throw UsageError(std::string(what) + " wants a number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not \"" + std::string(text) + "\"");
  }
  return value;
}

int RunProgram(std::string_view program, int (*run)(int, char**), int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << program << ": " << error.what() << '\n';
    return 1;
  }
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string Padded(std::string text, size_t width) {
  // Compared before subtracting because size_t would wrap; longer text stays whole.
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

}  // namespace qmx::bench
