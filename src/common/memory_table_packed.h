// The values of the three memory-table type codes whose byte layout is ours to
// fix. They are held and written as these bytes; these helpers convert them
// from and to the forms the rest of the system works with.
//
// Codes 8 (BCD) and 23 (BCD with format), 34 bytes:
//   byte 0      precision: number of digits, 1 to 64
//   byte 1      bit 7: negative; bits 0-5: scale, the digits after the decimal
//               point (at most the precision and 63); bit 6 is 0
//   bytes 2-33  64 packed BCD nibbles, most significant first, high nibble
//               first; the first `precision` nibbles are the digits, the rest 0
// Code 22 (timestamp), 16 bytes:
//   year Int16, month, day, hour, minute, second UInt16, milliseconds UInt32
#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qmx {

inline constexpr size_t kBcdBytes = 34;
inline constexpr size_t kTimestampBytes = 16;

using BcdBytes = std::array<char, kBcdBytes>;
using TimestampBytes = std::array<char, kTimestampBytes>;

struct PackedValueError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Decimal text: an optional "-", digits, optionally "." and more digits; at
// most 64 digits once leading zeros of the integer part are dropped.
BcdBytes BcdFromText(std::string_view decimal);
// The shortest integer part ("0" when it has none) and exactly `scale`
// fraction digits; throws PackedValueError for bytes that break the layout.
std::string BcdToText(std::string_view bytes);

TimestampBytes TimestampFromDateTime(double date_time);
double TimestampToDateTime(std::string_view bytes);

}  // namespace qmx
