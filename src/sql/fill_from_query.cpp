/*
 * Turns the text values of a query result into typed rows of a memory table. Columns must run
 * before the first Row: it rebuilds the table's fields and notes in `sources_` which result column
 * feeds each one. Row then appends a row and passes each non-null value to SetValue, which parses
 * it according to the field's type and throws on text that does not fit.
 */
#include "sql/fill_from_query.h"

#include <charconv>
#include <optional>
#include <string>

#include "common/day_number.h"
#include "sql/column_types.h"

namespace qmx {
namespace {

// What the server sends for a date or date-time column that holds no date.
constexpr std::string_view kZeroDate = "0000-00-00";
constexpr std::string_view kZeroDateTime = "0000-00-00 00:00:00";

[[noreturn]] void Bad(const std::string& what) {
  throw QueryValueError(what);
}

template <typename Number>
Number ParseNumber(std::string_view text) {
  Number value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use, so the end is compared as well: "12a"
  // is refused rather than read as 12. A value too large for Number is reported through `error`.
  if (error != std::errc() || stop != end)
    Bad("\"" + std::string(text) + "\" is not a number here");
  return value;
}

// The caller must make sure that `at` + 1 lies inside the text; ParseTimeOfDay does so with its
// length check.
int TwoDigits(std::string_view text, size_t at) {
  const char high = text[at];
  const char low = text[at + 1];
  if (high < '0' || high > '9' || low < '0' || low > '9')
    Bad("not a time of day: " + std::string(text));
  return (high - '0') * 10 + (low - '0');
}

// "HH:MM:SS" with an optional fraction of up to six digits, of which the
// milliseconds count.
int32_t ParseTimeOfDay(std::string_view text) {
  constexpr size_t kWholeSeconds = 8;  // "HH:MM:SS"
  constexpr size_t kMaxFractionDigits = 6;
  const auto bad = [text] { Bad("not a time of day: " + std::string(text)); };
  if (text.size() < kWholeSeconds || text[2] != ':' || text[5] != ':') bad();
  const int hours = TwoDigits(text, 0);
  const int minutes = TwoDigits(text, 3);
  const int seconds = TwoDigits(text, 6);
  // Only times within one day pass. MySQL's TIME can also hold negative or longer spans, and those
  // throw.
  if (hours > 23 || minutes > 59 || seconds > 59) bad();
  int milliseconds = 0;
  if (text.size() > kWholeSeconds) {
    const std::string_view fraction = text.substr(kWholeSeconds + 1);
    if (text[kWholeSeconds] != '.' || fraction.empty() || fraction.size() > kMaxFractionDigits ||
        fraction.find_first_not_of("0123456789") != std::string_view::npos) {
      bad();
    }
    // Missing digits count as zeros and those past the third are cut off, not rounded: ".5" gives
    // 500 and ".123956" gives 123.
    for (size_t i = 0; i < 3; ++i) {
      milliseconds = milliseconds * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    }
  }
  // "01:02:03.5" gives 3723 seconds, thus 3723500. The largest result, 86399999, fits the return
  // type.
  return ((hours * 60 + minutes) * 60 + seconds) * 1000 + milliseconds;
}

void SetValue(MemoryTable& table, size_t row, size_t field, std::string_view text) {
  switch (table.Fields()[field].type) {
    case FieldType::kText:
    case FieldType::kMemo:
      return table.SetText(row, field, text);
    case FieldType::kBlob:
      return table.SetBlob(row, field, text);
    case FieldType::kBoolean:
      if (text != "Y" && text != "N") Bad("\"" + std::string(text) + "\" is neither Y nor N");
      return table.SetBool(row, field, text == "Y");
    case FieldType::kSmallInt:
    case FieldType::kInteger:
    case FieldType::kLargeInt:
      return table.SetInt(row, field, ParseNumber<int64_t>(text));
    case FieldType::kFloat:
      return table.SetDouble(row, field, ParseNumber<double>(text));
    case FieldType::kDate:
      if (text == kZeroDate) return;  // stays null
      return table.SetDate(row, field, ParseDateText(text));
    case FieldType::kTime:
      return table.SetTime(row, field, ParseTimeOfDay(text));
    case FieldType::kDateTime: {
      if (text == kZeroDateTime) return;  // stays null
      const size_t space = kZeroDate.size();
      // The length is checked first, so that reading the separator at index 10 stays within the
      // text.
      if (text.size() <= space || text[space] != ' ')
        Bad("not a date and time: " + std::string(text));
      return table.SetDateTime(row, field,
                               DateTimeValue(ParseDateText(text.substr(0, space)),
                                             ParseTimeOfDay(text.substr(space + 1))));
    }
    default:
      Bad("no query fills a field of type code " +
          std::to_string(static_cast<int>(table.Fields()[field].type)));
  }
}

}  // namespace

void FillFromQuery::Columns(const std::vector<SqlColumn>& columns) {
  table_.Clear();
  sources_.clear();
  for (size_t i = 0; i < columns.size(); ++i) {
    if (std::optional<MemoryField> field = MemoryFieldForColumn(columns[i])) {
      table_.AddField(std::move(field->name), field->type, field->size);
      // Skipped columns make the two numberings differ: if column 1 of three is left out,
      // `sources_` holds 0 and 2, and field 1 reads column 2.
      sources_.push_back(i);
    }
  }
}

void FillFromQuery::Row(SqlRow row) {
  const size_t index = table_.AppendRow();
  for (size_t field = 0; field < sources_.size(); ++field) {
    const std::optional<std::string_view>& value = row[sources_[field]];
    // An SQL NULL sets nothing in the new row.
    if (!value) continue;
    try {
      SetValue(table_, index, field, *value);
    } catch (const std::exception& error) {
      // Errors from parsing or from the table are thrown again with the column's name, which
      // SetValue does not add. The row appended above is not removed here.
      throw QueryValueError("column \"" + table_.Fields()[field].name + "\": " + error.what());
    }
  }
}

}  // namespace qmx
