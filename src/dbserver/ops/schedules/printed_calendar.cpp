/*
 * Lays out a span of days as calendar rows and turns a day's entries into the text of its cell.
 * CalendarWeeks supplies days and labels; DayCellText writes the field list through AddField, with
 * codes from CalendarKindCode and lines from PercentJoined. Kinds are compared in code page 949,
 * the form in which they are stored.
 */
#include "dbserver/ops/schedules/printed_calendar.h"

#include <utility>

#include "common/codepage.h"
#include "common/day_number.h"
#include "common/field_list.h"
#include "common/settings_store.h"

namespace qmx {
namespace {

constexpr int kSunday = 0;
constexpr int kSaturday = 6;

// The kinds of entry and their short codes.
struct KindCode {
  std::string_view kind;  // UTF-8; the database holds code page 949
  std::string_view code;
};

constexpr KindCode kKindCodes[] = {
    {"불변기일", "Unch"}, {"재판기일", "Judg"}, {"사건진행", "Moti"},
    {"약속일정", "Sch"},  {"기념일", "Anni"},
};

// The decimal form that ParseBooleanText reads as a number.
bool IsDecimalText(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

void AddField(std::string& cell, std::string_view name, std::string_view value) {
  if (value.empty()) return;
  cell += "\r\n";
  cell += name;
  cell += '=';
  cell += value;
}

}  // namespace

// Day 7 gives 0 and day 6 gives 6. Day numbers must not be negative: the remainder would be too,
// and CalendarWeeks uses it as an array index.
int WeekdayOf(int32_t day_number) {
  // Day 1, 0001-01-01, was a Monday.
  return static_cast<int>(day_number % 7);
}

std::vector<CalendarWeek> CalendarWeeks(int32_t first_day, int32_t last_day, bool weekends) {
  std::vector<CalendarWeek> weeks;
  std::string label;
  std::optional<int> labelled_month;  // year * 12 + month of the last labelled day
  for (int32_t day = first_day; day <= last_day; ++day) {
    const int weekday = WeekdayOf(day);
    if (weeks.empty() || weekday == kSunday) weeks.emplace_back();
    if (weekends || (weekday != kSunday && weekday != kSaturday)) {
      const CivilDate date = CivilFromDayNumber(day);
      // The year takes part so that equal months of different years differ: December 2020 gives
      // 24252, January 2021 gives 24253.
      const int month = date.year * 12 + date.month;
      label = labelled_month == month ? std::to_string(date.day)
                                      : std::to_string(date.month) + "/" + std::to_string(date.day);
      labelled_month = month;
    }
    // Unlabelled weekend days still get their number, with the label left from before. Friday 30
    // April 2021, labelled "30", passes it on to 1 and 2 May, and Monday reads "5/3"; a span that
    // opens on that Saturday has empty labels until Monday.
    weeks.back().days[weekday] = day;
    weeks.back().labels[weekday] = label;
  }
  return weeks;
}

std::string CalendarKindCode(const std::string& kind) {
  // Converted once, on the first call; positions must match those of kKindCodes, from which the
  // code is taken.
  static const auto kinds = [] {
    std::array<std::string, std::size(kKindCodes)> converted;
    for (size_t i = 0; i < converted.size(); ++i) converted[i] = Ko(kKindCodes[i].kind);
    return converted;
  }();
  for (size_t i = 0; i < kinds.size(); ++i) {
    if (kind == kinds[i]) return std::string(kKindCodes[i].code);
  }
  return kind;
}

std::string PercentJoined(std::span<const std::string> lines) {
  constexpr char kQuote = '"';
  std::string joined;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) joined += '%';
    const std::string& line = lines[i];
    if (line.find_first_of("%\"") == std::string::npos) {
      joined += line;
      continue;
    }
    // The lines a%b and c give "a%b"%c, so only the bare "%" separates lines.
    joined += kQuote;
    for (char c : line) {
      if (c == kQuote) joined += kQuote;
      joined += c;
    }
    joined += kQuote;
  }
  return joined;
}

std::string DayCellText(std::span<const CalendarEntry> entries) {
  std::string cell(kEmptyDayCell);
  if (entries.empty()) return cell;
  AddField(cell, "nCnt", std::to_string(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    // Numbers follow the entry's position, so an entry without a subject leaves a gap instead of
    // shifting later subjects.
    const std::string n = std::to_string(i + 1);
    AddField(cell, "Kind" + n, CalendarKindCode(entries[i].kind));
    AddField(cell, "Content" + n, PercentJoined(entries[i].lines));
    AddField(cell, "Subject" + n, entries[i].subject);
  }
  return cell;
}

bool CalendarFlag(std::string_view text) {
  const bool reads_as_boolean = EqualsIgnoreAsciiCase(text, "True") ||
                                EqualsIgnoreAsciiCase(text, "False") || IsDecimalText(text);
  // Empty text and a lone "-" are not decimal, so both read as on.
  return !reads_as_boolean || ParseBooleanText(text);
}

}  // namespace qmx
