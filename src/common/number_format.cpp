/*
 * Turns numbers into the text of printed lists and reads whole numbers back. Both formatters let
 * to_chars write the plain digits into a stack buffer and hand the integer part to one shared
 * grouping helper. An empty result stands for "nothing to print". In the other direction the
 * strict whole-number parser does the work, and the amount reader narrows its result to 32 bits.
 */
#include "common/number_format.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace qmx {
namespace {

std::string GroupThousands(std::string_view digits) {
  std::string grouped;
  grouped.reserve(digits.size() + digits.size() / 3);
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever a multiple of three digits remains: "1234567" gets one before index
    // 1 (6 left) and index 4 (3 left), giving "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

}  // namespace

std::string FormatAmount(double value) {
  if (!std::isfinite(value) || value <= 0) return {};
  // Room for the largest double in fixed form with 7 decimals.
  char buffer[400];
  if (value < 1) {
    auto result =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 15);
    return std::string(buffer, result.ptr);
  }
  // Correct rounding to 7 decimals first: 1.99999999 becomes "2.0000000".
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 7);
  std::string_view fixed(buffer, static_cast<size_t>(result.ptr - buffer));
  size_t point = fixed.find('.');
  std::string_view fraction = fixed.substr(point + 1);
  // All zeros: npos + 1 wraps to 0 and leaves no fraction.
  fraction = fraction.substr(0, fraction.find_last_not_of('0') + 1);
  std::string text = GroupThousands(fixed.substr(0, point));
  if (!fraction.empty()) text += "." + std::string(fraction);
  return text;
}

std::string FormatCount(int64_t value) {
  if (value == 0) return {};
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  std::string_view digits(buffer, static_cast<size_t>(result.ptr - buffer));
  if (value > 0) return GroupThousands(digits);
  // The sign is cut off as text, so it is not counted as a digit and the smallest int64_t needs no
  // negation.
  return "-" + GroupThousands(digits.substr(1));
}

std::optional<int64_t> WholeNumber(std::string_view text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  // Parsing must end exactly at the end of the text, so "12a" is refused.
  if (text.empty() || error != std::errc() || ptr != end) return std::nullopt;
  return value;
}

int32_t AmountValue(std::string_view text) {
  const std::optional<int64_t> value = WholeNumber(text);
  if (!value || *value < std::numeric_limits<int32_t>::min() ||
      *value > std::numeric_limits<int32_t>::max())
    return 0;
  return static_cast<int32_t>(*value);
}

}  // namespace qmx
