// The password scrambler: stored passwords (and the customer number in the
// settings) are kept as upper-case hexadecimal text of the plain bytes
// XOR-ed with a running 16-bit value that starts at a key and is stirred by
// a multiplier and an addend, the installation's fixed values.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qmx {

inline constexpr size_t kMaxPasswordBytes = 255;

// A text longer than a password may be, scrambled text that is not
// hexadecimal, or no key to use.
struct ScrambleError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ScrambleConstants {
  uint16_t multiplier;
  uint16_t addend;
};

std::string ScrambleText(std::string_view plain, uint16_t key, ScrambleConstants constants);
// Accepts either letter case.
std::string UnscrambleText(std::string_view scrambled, uint16_t key, ScrambleConstants constants);

// The same with the multiplier and addend of the settings ([Server]).
std::string ScrambleText(std::string_view plain, uint16_t key);
std::string UnscrambleText(std::string_view scrambled, uint16_t key);

// The key of an office: its code read as a whole number, of which the low 16
// bits count; `default_key` when the code is not a whole number.
uint16_t KeyFromOfficeCode(std::string_view office_code, uint16_t default_key);
// The same with the default key of the settings; ScrambleError when that is
// needed but not set.
uint16_t KeyFromOfficeCode(std::string_view office_code);

}  // namespace qmx
