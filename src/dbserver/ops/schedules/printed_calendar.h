// The printed calendar's own rules, apart from the database: the weeks of a
// span of days with their labels, the text of a day's cell, and how the
// request's caption flags read. Pure functions over day numbers and texts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qmx {

// The cell of a day without entries, and of a day outside the span.
inline constexpr std::string_view kEmptyDayCell = "PrType=Part";

// 0 for Sunday to 6 for Saturday.
int WeekdayOf(int32_t day_number);

// One row of the calendar: the days of Sunday to Saturday (none before the
// first day and after the last) and their labels (empty where none).
struct CalendarWeek {
  std::array<std::optional<int32_t>, 7> days;
  std::array<std::string, 7> labels;
  bool operator==(const CalendarWeek&) const = default;
};

// The weeks from `first_day` to `last_day` inclusive: the first day opens
// the first row, every Sunday after it a new one; none when the span is
// empty. A labelled day shows its day of the month ("9"), or month "/" day
// ("5/1") when it is the first labelled day or the first labelled day of
// its month. With `weekends` every day is labelled; without, Saturdays and
// Sundays repeat the label of the day before, so that a month that begins
// on a weekend shows its month on its first weekday.
std::vector<CalendarWeek> CalendarWeeks(int32_t first_day, int32_t last_day, bool weekends);

// One view-status entry as a day's cell shows it; texts in code page 949.
struct CalendarEntry {
  std::string kind;                // as stored, e.g. "재판기일"
  std::vector<std::string> lines;  // the content's lines, then the caption's
  std::string subject;
};

// The short code of a stored kind ("Judg" for "재판기일", ...); any other
// kind as it is.
std::string CalendarKindCode(const std::string& kind);

// The lines joined with "%"; a line holding "%" or a double quote stands in
// double quotes, its double quotes doubled, so that the join splits back.
std::string PercentJoined(std::span<const std::string> lines);

// The field list of a day, its lines separated by CR LF: "PrType=Part",
// then, when there are entries, nCnt and Kind, Content and Subject of each
// entry numbered from 1, in order; a field with an empty value is left out.
std::string DayCellText(std::span<const CalendarEntry> entries);

// A flag of the request is on unless its text reads as a false boolean
// ("False" in any letter case, or a decimal number of value 0): an absent
// flag, or one that is no boolean at all, is on.
bool CalendarFlag(std::string_view text);

}  // namespace qmx
