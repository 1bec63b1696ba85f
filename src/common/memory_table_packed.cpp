/*
 * Converts decimal text to and from 34-byte packed BCD, and a date-time double to and from a
 * 16-byte timestamp. Each direction is a free function without shared state, and the layout rules
 * are enforced on the way in: text is checked before packing, and bytes are checked before they
 * become text or a day number. Input that breaks the rules throws PackedValueError. Timestamps
 * pass through the day-number helpers, which split a double into day and milliseconds and join
 * them again.
 */
#include "common/memory_table_packed.h"

#include <cstdint>
#include <cstring>

#include "common/day_number.h"

namespace qmx {
namespace {

constexpr int kMaxBcdDigits = 64;
constexpr uint8_t kNegativeBit = 0x80;
// Doubles as the largest scale accepted, 63, since a greater one would spill into bit 6.
constexpr uint8_t kScaleMask = 0x3F;

// True for empty text too, so callers must test for emptiness themselves.
bool AllDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Index 0 is the first digit: index 5 is the low half of byte 4.
int Nibble(std::string_view bytes, int index) {
  const auto byte = static_cast<uint8_t>(bytes[2 + index / 2]);
  return index % 2 == 0 ? byte >> 4 : byte & 0x0F;
}

template <typename T>
T Field(std::string_view bytes, size_t offset) {
  // Copied rather than cast, because the bytes may lie at any alignment.
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

template <typename T>
void PutField(TimestampBytes& bytes, size_t offset, T value) {
  std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

}  // namespace

BcdBytes BcdFromText(std::string_view decimal) {
  const bool negative = decimal.starts_with('-');
  if (negative) decimal.remove_prefix(1);
  const size_t point = decimal.find('.');
  std::string_view integer = decimal.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : decimal.substr(point + 1);
  // Refuses "", "-", ".5" and "1.": a point needs digits on both sides.
  if (integer.empty() || !AllDigits(integer) || !AllDigits(fraction) ||
      (point != std::string_view::npos && fraction.empty())) {
    throw PackedValueError("not a decimal number: \"" + std::string(decimal) + "\"");
  }
  while (integer.size() > 1 && integer.front() == '0') integer.remove_prefix(1);
  // "0.5" is stored as the single digit 5 with scale 1; a plain "0" keeps its digit, as the
  // precision must be at least 1.
  if (integer == "0" && !fraction.empty()) integer = {};
  const std::string digits = std::string(integer) + std::string(fraction);
  if (digits.size() > kMaxBcdDigits || fraction.size() > kScaleMask) {
    throw PackedValueError("a decimal has at most 64 digits, 63 of them after the point");
  }

  // Must start zeroed, because the digits are ORed in one nibble at a time.
  BcdBytes bytes{};
  bytes[0] = static_cast<char>(digits.size());
  const bool zero = digits.find_first_not_of('0') == std::string::npos;
  // Zero never carries the sign, so "-0.00" packs like "0.00". "-12.50" gives precision 4, 0x82
  // here, then 0x12 0x50.
  bytes[1] = static_cast<char>((negative && !zero ? kNegativeBit : 0) | fraction.size());
  for (size_t i = 0; i < digits.size(); ++i) {
    const int digit = digits[i] - '0';
    bytes[2 + i / 2] = static_cast<char>(bytes[2 + i / 2] | (i % 2 == 0 ? digit << 4 : digit));
  }
  return bytes;
}

std::string BcdToText(std::string_view bytes) {
  if (bytes.size() != kBcdBytes) throw PackedValueError("a BCD value has 34 bytes");
  const int precision = static_cast<uint8_t>(bytes[0]);
  const auto sign_and_scale = static_cast<uint8_t>(bytes[1]);
  const int scale = sign_and_scale & kScaleMask;
  // A scale above the precision would make the integer part's length below negative.
  if (precision < 1 || precision > kMaxBcdDigits || scale > precision ||
      (sign_and_scale & ~(kNegativeBit | kScaleMask)) != 0) {
    throw PackedValueError("damaged BCD value");
  }
  std::string digits;
  for (int i = 0; i < precision; ++i) {
    const int digit = Nibble(bytes, i);
    if (digit > 9) throw PackedValueError("damaged BCD value");
    digits += static_cast<char>('0' + digit);
  }
  std::string_view integer = std::string_view(digits).substr(0, precision - scale);
  const size_t first_significant = integer.find_first_not_of('0');
  // With scale equal to precision the integer part is empty, and digit 5 with scale 1 reads "0.5".
  integer = first_significant == std::string_view::npos ? "0" : integer.substr(first_significant);
  // A sign bit on an all-zero value is accepted but dropped.
  const bool negative =
      (sign_and_scale & kNegativeBit) != 0 && digits.find_first_not_of('0') != std::string::npos;
  std::string text(negative ? "-" : "");
  text += integer;
  if (scale > 0) {
    text += '.';
    text.append(digits, precision - scale);
  }
  return text;
}

TimestampBytes TimestampFromDateTime(double date_time) {
  const DateTimeParts parts = SplitDateTime(date_time);
  const CivilDate date = CivilFromDayNumber(parts.day_number);
  // For example, 45 296 789 ms gives 45 296 s, hence 12:34:56 and 789 ms.
  const int32_t seconds = parts.ms_of_day / 1000;
  TimestampBytes bytes{};
  PutField<int16_t>(bytes, 0, static_cast<int16_t>(date.year));
  PutField<uint16_t>(bytes, 2, static_cast<uint16_t>(date.month));
  PutField<uint16_t>(bytes, 4, static_cast<uint16_t>(date.day));
  PutField<uint16_t>(bytes, 6, static_cast<uint16_t>(seconds / 3600));
  PutField<uint16_t>(bytes, 8, static_cast<uint16_t>(seconds / 60 % 60));
  PutField<uint16_t>(bytes, 10, static_cast<uint16_t>(seconds % 60));
  PutField<uint32_t>(bytes, 12, static_cast<uint32_t>(parts.ms_of_day % 1000));
  return bytes;
}

double TimestampToDateTime(std::string_view bytes) {
  if (bytes.size() != kTimestampBytes) throw PackedValueError("a timestamp has 16 bytes");
  const CivilDate date{Field<int16_t>(bytes, 0), Field<uint16_t>(bytes, 2),
                       Field<uint16_t>(bytes, 4)};
  const int hour = Field<uint16_t>(bytes, 6);
  const int minute = Field<uint16_t>(bytes, 8);
  const int second = Field<uint16_t>(bytes, 10);
  const uint32_t ms = Field<uint32_t>(bytes, 12);
  // Checked before any arithmetic, so the milliseconds stay within 0 to 86 399 999 and only a
  // valid date is converted; second 60 is refused.
  if (!IsValidCivilDate(date) || hour > 23 || minute > 59 || second > 59 || ms > 999) {
    throw PackedValueError("damaged timestamp value");
  }
  const auto ms_of_day = static_cast<int32_t>(((hour * 60 + minute) * 60 + second) * 1000 + ms);
  return DateTimeValue(DayNumberFromCivil(date), ms_of_day);
}

}  // namespace qmx
