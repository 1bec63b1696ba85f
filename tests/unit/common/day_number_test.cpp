/*
 * Checks the conversions between calendar dates, day numbers, texts and date-time values. Day 1 is
 * 0001-01-01, and the Gregorian leap year rule holds for all years up to 9999. A date-time is a
 * double counting milliseconds, the day number times 86,400,000 plus the milliseconds since
 * midnight, so that midnight of day 1 is 86,400,000 and not 0. The Parse functions throw DateError
 * on a bad text, while the Read functions return nothing.
 */
#include "common/day_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qmx {
namespace {

TEST(DayNumber, KnownDates) {
  struct Case {
    CivilDate date;
    int32_t day_number;
  };
  // From 1899-12-30 to 1900-03-01 are 61 days, 2 + 31 + 28, so 1900 has no leap day; 2000 has one.
  const Case cases[] = {
      {{1, 1, 1}, 1},
      {{1899, 12, 30}, 693594},
      {{1900, 3, 1}, 693655},
      {{1970, 1, 1}, 719163},
      {{2000, 2, 29}, 730179},
      {{2024, 3, 5}, 738950},
      {{9999, 12, 31}, 3652059},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DayNumberFromCivil(c.date), c.day_number) << c.date.year << "-" << c.date.month;
    EXPECT_EQ(CivilFromDayNumber(c.day_number), c.date) << c.day_number;
  }
}

// Walks every day of the years 1 to 9999: each day number is the day after
// the previous one in the calendar, and converts back to itself.
TEST(DayNumber, EveryDayFollowsThePreviousOne) {
  CivilDate expected{1, 1, 1};
  for (int32_t day = kFirstDayNumber; day <= kLastDayNumber; ++day) {
    const CivilDate date = CivilFromDayNumber(day);
    ASSERT_EQ(date, expected) << day;
    ASSERT_EQ(DayNumberFromCivil(date), day);
    // Finds the next day without the conversions under test: 2023-12-31 gives 12-32, then 13-01,
    // both invalid, and at last 2024-01-01. After the last day this yields the year 10000, which
    // is never compared because the loop ends.
    CivilDate next{date.year, date.month, date.day + 1};
    if (!IsValidCivilDate(next)) next = {date.year, date.month + 1, 1};
    if (!IsValidCivilDate(next)) next = {date.year + 1, 1, 1};
    expected = next;
  }
}

TEST(DayNumber, DatesOutsideTheCalendarRaise) {
  // 1900 is no leap year, being divisible by 100 but not by 400; the years 0 and 10000 lie just
  // outside the range.
  const CivilDate invalid[] = {{2023, 2, 29}, {1900, 2, 29}, {0, 12, 31}, {10000, 1, 1},
                               {2024, 13, 1}, {2024, 4, 31}, {2024, 1, 0}};
  for (const CivilDate& date : invalid) {
    EXPECT_THROW(DayNumberFromCivil(date), DateError) << date.year << "-" << date.month;
  }
  EXPECT_THROW(CivilFromDayNumber(0), DateError);
  EXPECT_THROW(CivilFromDayNumber(kLastDayNumber + 1), DateError);
}

TEST(DayNumber, DateTextRoundTrips) {
  EXPECT_EQ(ParseDateText("1899-12-30"), kDayNumber18991230);
  EXPECT_EQ(ParseDateText("0001-01-01"), 1);
  EXPECT_EQ(FormatDateText(730179), "2000-02-29");
  EXPECT_EQ(FormatDateText(1), "0001-01-01");
  EXPECT_THROW(FormatDateText(0), DateError);
}

TEST(DayNumber, MalformedDateTextsRaise) {
  // The form is fixed at four, two and two digits with hyphens. "+024" has the right width, but a
  // sign is no digit.
  const char* texts[] = {"",           "2024-1-05",   "2024-01-5",   "2024/01/05",
                         "2024-02-30", " 2024-01-05", "2024-01-05 ", "+024-01-01",
                         "0000-01-01", "2024-00-10",  "20240105"};
  for (const char* text : texts) EXPECT_THROW(ParseDateText(text), DateError) << text;
}

TEST(DayNumber, DateTimeTexts) {
  EXPECT_EQ(ParseDateTimeText("0001-01-01 00:00"), 86400000.0);
  EXPECT_EQ(ParseDateTimeText("2024-03-05 13:45:30"),
            DateTimeValue(738950, ((13 * 60 + 45) * 60 + 30) * 1000));
  // The smaller units are cut off, not rounded: 30.250 seconds past 13:45 still gives 13:45.
  const double value = DateTimeValue(738950, 49530250);  // 13:45:30.250
  EXPECT_EQ(FormatDateTimeText(value, true), "2024-03-05 13:45:30");
  EXPECT_EQ(FormatDateTimeText(value, false), "2024-03-05 13:45");
  EXPECT_EQ(FormatDateTimeText(ParseDateTimeText("9999-12-31 23:59:59"), true),
            "9999-12-31 23:59:59");

  // The seconds may be left out, but then their colon must go too, and the hour needs two digits.
  const char* malformed[] = {"2024-03-05",       "2024-03-05 24:00",     "2024-03-05 12:60",
                             "2024-03-05T12:00", "2024-03-05 12:00:",    "2024-03-05 12:00:60",
                             "2024-03-05 1:00",  "2024-03-05 12:00:00 ", "2024-02-30 12:00"};
  for (const char* text : malformed) EXPECT_THROW(ParseDateTimeText(text), DateError) << text;
}

// What the operations accept as a date, and as a date and time.
TEST(DayNumber, ReadingDatesAndDateTimes) {
  // ReadDate wants a date and nothing after it, whereas ReadDateTime below also takes a date
  // alone.
  EXPECT_EQ(ReadDate("2024-03-05"), 738950);
  EXPECT_EQ(ReadDate("2024-03-05 10:00"), std::nullopt);
  EXPECT_EQ(ReadDate("미정"), std::nullopt);
  EXPECT_EQ(ReadDateTime("2024-03-05 13:45"), DateTimeValue(738950, (13 * 60 + 45) * 60000));
  EXPECT_EQ(ReadDateTime("2024-03-05"), DateTimeValue(738950, 0));  // a date alone: midnight
  for (const char* text : {"", "2024-03-05 24:00", "2024-03-05 ", "2024-02-30", "soon"})
    EXPECT_EQ(ReadDateTime(text), std::nullopt) << text;
}

TEST(DayNumber, SplitDateTimeRoundsAndBoundsTheValue) {
  // A value is rounded to the whole millisecond, so 1.4 past midnight becomes 1.
  EXPECT_EQ(SplitDateTime(86400000.0 + 1.4), (DateTimeParts{1, 1}));
  EXPECT_EQ(SplitDateTime(DateTimeValue(693594, 86399999)), (DateTimeParts{693594, 86399999}));
  // The second value is the last millisecond before day 1. NaN needs its own case because every
  // ordering comparison with it is false, so a plain test for too small or too large would let it
  // through.
  const double invalid[] = {0.0,
                            86400000.0 - 1,
                            DateTimeValue(kLastDayNumber + 1, 0),
                            -1e300,
                            1e300,
                            std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity()};
  for (double value : invalid) EXPECT_THROW(SplitDateTime(value), DateError) << value;
}

}  // namespace
}  // namespace qmx
