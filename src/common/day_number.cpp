/*
 * Converts between civil dates, day numbers, date-times counted in milliseconds, and their text
 * forms. Text is parsed into a checked CivilDate and then goes through the day arithmetic;
 * formatting takes the same path backwards. The two calendar functions underneath count from
 * 1970-01-01 and check nothing, so the public functions test the range before calling them.
 * Parsing reports bad text with DateError, which the two Read functions turn into an empty
 * optional.
 */
#include "common/day_number.h"

#include <cmath>
#include <cstdio>

#include "common/pa_file.h"

namespace qmx {
namespace {

// Days from 0000-03-01 based eras, after H. Hinnant's civil calendar
// algorithms; shifted so that 0001-01-01 is day 1.
constexpr int64_t kShiftTo0001 = 719163;

// Years are counted from March, so a leap day is the last day of its year, and January and
// February belong to the year before. 2000-02-29 becomes year 1999 with era 4, yoe 399, doy 365
// and doe 146096, which gives 4 * 146097 + 146096 - 719468 = 11016 days after 1970-01-01.
int64_t DaysFrom1970(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

CivilDate CivilFrom1970(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // The corrections take out the leap days before the division by 365. The last one matters only
  // on the closing day of a 400-year era: doe 146096 gives (146096 - 100 + 4 - 1) / 365 = 399,
  // where 400 would come out without it.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<int>(yoe + era * 400 + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// The month indexes the table, so it must be 1 to 12; IsValidCivilDate tests that first.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// A run of exactly `digits` decimal digits at `pos`, or -1.
int ReadDigits(std::string_view text, size_t pos, size_t digits) {
  if (pos + digits > text.size()) return -1;
  int value = 0;
  for (size_t i = pos; i < pos + digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

[[noreturn]] void BadText(std::string_view text) {
  throw DateError("not a date in the form YYYY-MM-DD[ HH:NN[:SS]]: \"" + std::string(text) + "\"");
}

}  // namespace

bool IsValidCivilDate(const CivilDate& date) {
  return date.year >= 1 && date.year <= 9999 && date.month >= 1 && date.month <= 12 &&
         date.day >= 1 && date.day <= DaysInMonth(date.year, date.month);
}

int32_t DayNumberFromCivil(const CivilDate& date) {
  if (!IsValidCivilDate(date)) throw DateError("no such date");
  return static_cast<int32_t>(DaysFrom1970(date.year, date.month, date.day) + kShiftTo0001);
}

CivilDate CivilFromDayNumber(int32_t day_number) {
  if (day_number < kFirstDayNumber || day_number > kLastDayNumber) {
    throw DateError("day number " + std::to_string(day_number) + " is outside the years 1 to 9999");
  }
  return CivilFrom1970(int64_t{day_number} - kShiftTo0001);
}

// Noon of day 693594 is 693594 * 86400000 + 43200000 = 59926564800000. Values up to the year 9999
// stay below 2^53, so the double holds them exactly.
double DateTimeValue(int32_t day_number, int32_t ms_of_day) {
  return static_cast<double>(int64_t{day_number} * kMsPerDay + ms_of_day);
}

DateTimeParts SplitDateTime(double date_time) {
  constexpr double kLowest = static_cast<double>(kFirstDayNumber * kMsPerDay);
  // llround takes a tie away from zero, so a value of kBeyond - 0.5 would already round into the
  // year 10000; the test below therefore excludes it.
  constexpr double kBeyond = static_cast<double>((kLastDayNumber + 1) * kMsPerDay);
  // The range test comes first: converting a double outside int64 is undefined.
  if (!(date_time >= kLowest - 0.5 && date_time < kBeyond - 0.5)) {
    // NaN ends here too, because it fails the comparison inside the negated test.
    throw DateError("date-time value outside the years 1 to 9999");
  }
  const int64_t ms = std::llround(date_time);
  return {static_cast<int32_t>(ms / kMsPerDay), static_cast<int32_t>(ms % kMsPerDay)};
}

int32_t ParseDateText(std::string_view text) {
  const int year = ReadDigits(text, 0, 4);
  const int month = ReadDigits(text, 5, 2);
  const int day = ReadDigits(text, 8, 2);
  const CivilDate date{year, month, day};
  // The size is tested before text[4] and text[7] are touched. A field that ReadDigits could not
  // read is -1 and fails the validity check.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !IsValidCivilDate(date)) {
    BadText(text);
  }
  return DayNumberFromCivil(date);
}

std::string FormatDateText(int32_t day_number) {
  const CivilDate date = CivilFromDayNumber(day_number);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

double ParseDateTimeText(std::string_view text) {
  if (text.size() < 16 || text[10] != ' ') BadText(text);
  const int32_t day_number = ParseDateText(text.substr(0, 10));
  const int hour = ReadDigits(text, 11, 2);
  const int minute = ReadDigits(text, 14, 2);
  int second = 0;
  // Only 16 or 19 characters pass; a text cut inside the seconds is refused rather than read as
  // whole minutes.
  if (text.size() == 19 && text[16] == ':') {
    second = ReadDigits(text, 17, 2);
  } else if (text.size() != 16) {
    BadText(text);
  }
  if (text[13] != ':' || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
      second > 59) {
    BadText(text);
  }
  return DateTimeValue(day_number, ((hour * 60 + minute) * 60 + second) * 1000);
}

std::string FormatDateTimeText(double date_time, bool with_seconds) {
  const DateTimeParts parts = SplitDateTime(date_time);
  const int32_t seconds = parts.ms_of_day / 1000;
  char text[40];
  if (with_seconds) {
    std::snprintf(text, sizeof text, " %02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
  } else {
    std::snprintf(text, sizeof text, " %02d:%02d", seconds / 3600, seconds / 60 % 60);
  }
  return FormatDateText(parts.day_number) + text;
}

std::string TodayText() {
  const SaveTime now = LocalSaveTime();
  return FormatDateText(DayNumberFromCivil({now.year, now.month, now.day}));
}

std::optional<int32_t> ReadDate(std::string_view text) {
  try {
    return ParseDateText(text);
  } catch (const DateError&) {
    return std::nullopt;
  }
}

std::optional<double> ReadDateTime(std::string_view text) {
  try {
    return ParseDateTimeText(text);
  } catch (const DateError&) {
    // A bad time after a good date does not fall back to midnight, since ReadDate accepts ten
    // characters only.
    const std::optional<int32_t> day = ReadDate(text);
    if (!day) return std::nullopt;
    return DateTimeValue(*day, 0);
  }
}

std::string NowMinuteText() {
  const SaveTime now = LocalSaveTime();
  const int32_t day = DayNumberFromCivil({now.year, now.month, now.day});
  // Date and minute come from one clock reading, so they cannot fall on different sides of
  // midnight.
  return FormatDateTimeText(DateTimeValue(day, (now.hour * 60 + now.minute) * 60000), false);
}

}  // namespace qmx
