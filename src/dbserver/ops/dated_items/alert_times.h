// When the users are reminded of a hearing, a deadline and a progress entry:
// the alert times that go with the view-status entry of each, worked out from
// the row's own date and time texts. Pure arithmetic on day numbers; a text
// that does not read as a date (or date and time) gives no alert.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qmx {

// One alert's span, both ends written "YYYY-MM-DD HH:NN".
struct AlertSpan {
  std::string start;
  std::string end;
  bool operator==(const AlertSpan&) const = default;
};

// A hearing alerts once, on the last five-minute mark at least two hours
// before it; an alert that would fall before 09:00 moves to 09:00 of the
// hearing's day. None when `judg_date` and `judg_time` do not read as a
// date and time.
std::vector<AlertSpan> HearingAlerts(std::string_view judg_date, std::string_view judg_time);

// A deadline alerts at 10:00 and at 16:00 of its day; none when
// `unch_date` does not read as a date.
std::vector<AlertSpan> DeadlineAlerts(std::string_view unch_date);

// How many days ahead a progress entry's reminder starts: `alram_kind` is a
// number followed by "일전"; every "일전" is removed, blanks trimmed, and the
// rest read as a whole number (0 when it is none).
int64_t ReminderDaysAhead(std::string_view alram_kind);

// A progress entry's reminder settings as stored.
struct ReminderSetting {
  bool on = false;             // alram
  std::string_view date;       // alram_date, the reminder's day
  std::string_view kind;       // alram_kind, "N일전"
  std::string_view day_start;  // alram_start, time of day
  std::string_view day_end;    // alram_end, time of day
};

// One alert a day from `days_ahead` days before the reminder's day up to
// that day, the latest day first, each from its `day_start` to its
// `day_end`; none when the reminder is off, its date does not read as a
// date, `day_start` or `day_end` is no time of day ("HH:NN"), or
// `days_ahead` is negative. Days before the first day of the calendar are
// left out.
std::vector<AlertSpan> ProgressReminders(const ReminderSetting& setting, int64_t days_ahead);

}  // namespace qmx
