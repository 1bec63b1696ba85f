// Dates as the memory tables and the office database's clients count them: a
// day number where 0001-01-01 is day 1 (so 1899-12-30 is day 693594), in the
// proleptic Gregorian calendar, and a date-time that is the day number times
// 86 400 000 plus the milliseconds since midnight, held in a double. Only the
// years 1 to 9999 have a text form.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qmx {

struct DateError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline constexpr int32_t kFirstDayNumber = 1;       // 0001-01-01
inline constexpr int32_t kLastDayNumber = 3652059;  // 9999-12-31
inline constexpr int32_t kDayNumber18991230 = 693594;
inline constexpr int64_t kMsPerDay = 86400000;

struct CivilDate {
  int year = 1;
  int month = 1;
  int day = 1;
  bool operator==(const CivilDate&) const = default;
};

bool IsValidCivilDate(const CivilDate& date);
// Both throw DateError outside 0001-01-01 .. 9999-12-31.
int32_t DayNumberFromCivil(const CivilDate& date);
CivilDate CivilFromDayNumber(int32_t day_number);

double DateTimeValue(int32_t day_number, int32_t ms_of_day);
struct DateTimeParts {
  int32_t day_number = 0;
  int32_t ms_of_day = 0;
  bool operator==(const DateTimeParts&) const = default;
};
// Rounds to the nearest millisecond; throws DateError for a value that is
// not finite or lies outside the years 1 to 9999.
DateTimeParts SplitDateTime(double date_time);

// "YYYY-MM-DD", exactly so; anything else throws DateError.
int32_t ParseDateText(std::string_view text);
std::string FormatDateText(int32_t day_number);
// The machine's current local date as "YYYY-MM-DD": the "today" of write and
// edit dates.
std::string TodayText();
// The machine's current local time as "YYYY-MM-DD HH:NN", the form in which
// alert times are written and compared.
std::string NowMinuteText();

// "YYYY-MM-DD HH:NN" or "YYYY-MM-DD HH:NN:SS", exactly so.
double ParseDateTimeText(std::string_view text);

// What the operations mean by a text that "reads as a date": its day
// number; nothing for any other text.
std::optional<int32_t> ReadDate(std::string_view text);
// A text that "reads as a date and time": as ParseDateTimeText, or a date
// alone at its midnight (a client that means whole days sends no time).
std::optional<double> ReadDateTime(std::string_view text);
// Drops the milliseconds below a second (or below a minute without seconds).
std::string FormatDateTimeText(double date_time, bool with_seconds);

}  // namespace qmx
