/*
 * Turns one value of a memory table into text according to its field's type. FormatValue does the
 * choosing and may throw on a malformed value; ValueText catches that and shows the raw bytes in
 * hex, so one bad value does not stop the rest of a table from printing.
 */
#include "tools/value_text.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iterator>
#include <string_view>

#include "common/day_number.h"
#include "tools/terminal_text.h"

namespace qmx {
namespace {

// Without a format or precision, to_chars writes the fewest digits that read back as the same
// double, so 0.1 stays "0.1". It adds no terminating null, hence the string is built up to
// result.ptr.
std::string ShortestNumber(double value) {
  char text[64];
  const auto result = std::to_chars(std::begin(text), std::end(text), value);
  return std::string(text, result.ptr);
}

// 45296789 ms is 45296 whole seconds, which gives 12:34:56, and the remainder adds ".789". A time
// on a whole second gets no fraction.
std::string TimeText(int32_t ms_of_day) {
  char text[32];
  const int seconds = ms_of_day / 1000;
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  std::string out = text;
  if (ms_of_day % 1000 != 0) {
    std::snprintf(text, sizeof text, ".%03d", ms_of_day % 1000);
    out += text;
  }
  return out;
}

std::string HexBytes(std::string_view bytes) {
  std::string out = "0x";
  // HexByte returns "\xAB", and substr(2) drops the backslash and the x, so bytes 01 AB come out
  // as "0x01AB".
  for (char byte : bytes) out += HexByte(static_cast<unsigned char>(byte)).substr(2);
  return out;
}

std::string FormatValue(const MemoryTable& table, size_t row, size_t field, LineBreaks breaks) {
  // Nulls are settled before the type is looked at, so no getter below is asked for a missing
  // value.
  if (table.IsNull(row, field)) return "NULL";
  switch (table.Fields()[field].type) {
    case FieldType::kText:
    case FieldType::kMemo:
      return Readable(table.GetText(row, field), breaks);
    case FieldType::kWideText:
      return EscapeControls(WideTextToUtf8(table.GetWideText(row, field)), breaks);
    case FieldType::kSmallInt:
    case FieldType::kInteger:
    case FieldType::kWord:
    case FieldType::kAutoIncrement:
    case FieldType::kLargeInt:
      return std::to_string(table.GetInt(row, field));
    case FieldType::kBoolean:
      return table.GetBool(row, field) ? "True" : "False";
    case FieldType::kFloat:
    case FieldType::kCurrency:
      return ShortestNumber(table.GetDouble(row, field));
    case FieldType::kBcd:
    case FieldType::kFormattedBcd:
      return table.GetDecimal(row, field);
    case FieldType::kDate:
      return FormatDateText(table.GetDate(row, field));
    case FieldType::kTime:
      return TimeText(table.GetTime(row, field));
    case FieldType::kDateTime:
    case FieldType::kTimestamp:
      return FormatDateTimeText(table.GetDateTime(row, field), true);
    case FieldType::kBlob:
    case FieldType::kGraphic:
    case FieldType::kFormattedMemo:
    case FieldType::kOleObject:
    case FieldType::kDbaseOleObject:
    case FieldType::kTypedBinary:
      return "(" + std::to_string(table.GetBlob(row, field).size()) + " bytes)";
  }
  // Types without a case above end here and show as hex.
  return HexBytes(table.RawValue(row, field));
}

}  // namespace

std::string ValueText(const MemoryTable& table, size_t row, size_t field, LineBreaks breaks) {
  try {
    return FormatValue(table, row, field, breaks);
  } catch (const std::exception&) {
    return HexBytes(table.RawValue(row, field));
  }
}

}  // namespace qmx
