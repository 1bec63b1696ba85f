// The printed calendar's week layout, day labels, day cells and flags.
#include "dbserver/ops/schedules/printed_calendar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/day_number.h"

namespace qmx {
namespace {

// A week as one text per day, Sunday first: "DD=label" for a day of the
// span (its day of the month and its label), "--" for a day outside it.
std::vector<std::string> Cells(const CalendarWeek& week) {
  std::vector<std::string> cells;
  for (size_t weekday = 0; weekday < week.days.size(); ++weekday) {
    if (!week.days[weekday]) {
      EXPECT_TRUE(week.labels[weekday].empty()) << "a day outside the span has a label";
      cells.push_back("--");
      continue;
    }
    EXPECT_EQ(WeekdayOf(*week.days[weekday]), static_cast<int>(weekday));
    cells.push_back(FormatDateText(*week.days[weekday]).substr(8) + "=" + week.labels[weekday]);
  }
  return cells;
}

TEST(PrintedCalendar, WeekdaysCountFromTheDayNumber) {
  EXPECT_EQ(WeekdayOf(kFirstDayNumber), 1);     // 0001-01-01, a Monday
  EXPECT_EQ(WeekdayOf(kDayNumber18991230), 6);  // a Saturday
  EXPECT_EQ(WeekdayOf(ParseDateText("2026-05-06")), 3);
  EXPECT_EQ(WeekdayOf(ParseDateText("2026-08-02")), 0);
}

TEST(PrintedCalendar, WeeksStartOnSundayAndLabelTheFirstDayOfEachMonth) {
  using Week = std::vector<std::string>;
  const struct {
    const char* first;
    const char* last;
    bool weekends;
    std::vector<Week> weeks;
  } cases[] = {
      // Wednesday to the Tuesday thirteen days later.
      {"2026-05-06",
       "2026-05-19",
       true,
       {{"--", "--", "--", "06=5/6", "07=7", "08=8", "09=9"},
        {"10=10", "11=11", "12=12", "13=13", "14=14", "15=15", "16=16"},
        {"17=17", "18=18", "19=19", "--", "--", "--", "--"}}},
      // August begins on a Saturday.
      {"2026-07-29",
       "2026-08-05",
       true,
       {{"--", "--", "--", "29=7/29", "30=30", "31=31", "01=8/1"},
        {"02=2", "03=3", "04=4", "05=5", "--", "--", "--"}}},
      // Without weekends they repeat the day before, and August shows on
      // its first weekday.
      {"2026-07-29",
       "2026-08-05",
       false,
       {{"--", "--", "--", "29=7/29", "30=30", "31=31", "01=31"},
        {"02=31", "03=8/3", "04=4", "05=5", "--", "--", "--"}}},
      // A span that starts on a weekend has no day before to repeat.
      {"2026-08-01",
       "2026-08-04",
       false,
       {{"--", "--", "--", "--", "--", "--", "01="},
        {"02=", "03=8/3", "04=4", "--", "--", "--", "--"}}},
      {"2026-08-01",
       "2026-08-04",
       true,
       {{"--", "--", "--", "--", "--", "--", "01=8/1"},
        {"02=2", "03=3", "04=4", "--", "--", "--", "--"}}},
      // Across a year end; a span that starts on a Sunday.
      {"2026-12-27",
       "2027-01-02",
       false,
       {{"27=", "28=12/28", "29=29", "30=30", "31=31", "01=1/1", "02=1/1"}}},
      {"2026-05-10", "2026-05-10", true, {{"10=5/10", "--", "--", "--", "--", "--", "--"}}},
      {"2026-05-10", "2026-05-09", true, {}},
  };
  for (const auto& c : cases) {
    const std::string label =
        std::string(c.first) + ".." + c.last + (c.weekends ? " with" : " without") + " weekends";
    const std::vector<CalendarWeek> weeks =
        CalendarWeeks(ParseDateText(c.first), ParseDateText(c.last), c.weekends);
    std::vector<Week> cells;
    for (const CalendarWeek& week : weeks) cells.push_back(Cells(week));
    EXPECT_EQ(cells, c.weeks) << label;
  }
}

TEST(PrintedCalendar, LinesJoinWithPercentAndQuoteWhatWouldSplitThem) {
  const struct {
    std::vector<std::string> lines;
    const char* joined;
  } cases[] = {
      {{}, ""},
      {{"a"}, "a"},
      {{"a", "", "b"}, "a%%b"},
      {{"50%", "b"}, "\"50%\"%b"},
      {{"say \"hi\"", "c"}, "\"say \"\"hi\"\"\"%c"},
      {{"\"", "%"}, "\"\"\"\"%\"%\""},
  };
  for (const auto& c : cases) EXPECT_EQ(PercentJoined(c.lines), c.joined) << c.joined;
}

TEST(PrintedCalendar, DayCellsListTheirEntriesInOrder) {
  const std::vector<CalendarEntry> entries = {
      {Ko("재판기일"), {Ko("[기] 10:00"), Ko("[사] 2026가합1")}, Ko("변론기일")},
      {Ko("약속일정"), {"50%"}, Ko("상담")},
      {Ko("기념일"), {}, ""},
      {Ko("메모"), {"x"}, "y"},
  };
  EXPECT_EQ(DayCellText({}), "PrType=Part");
  EXPECT_EQ(DayCellText(entries),
            "PrType=Part\r\nnCnt=4\r\nKind1=Judg\r\nContent1=" + Ko("[기] 10:00%[사] 2026가합1") +
                "\r\nSubject1=" + Ko("변론기일") +
                "\r\nKind2=Sch\r\nContent2=\"50%\"\r\nSubject2=" + Ko("상담") +
                "\r\nKind3=Anni\r\nKind4=" + Ko("메모") + "\r\nContent4=x\r\nSubject4=y");
  EXPECT_EQ(CalendarKindCode(Ko("불변기일")), "Unch");
  EXPECT_EQ(CalendarKindCode(Ko("사건진행")), "Moti");
}

TEST(PrintedCalendar, FlagsAreOffOnlyWhenTheyReadAsFalse) {
  const struct {
    const char* text;
    bool on;
  } cases[] = {
      {"", true},       {"True", true},   {"true", true}, {"1", true},   {"-1", true},
      {"yes", true},    {"no", true},     {" 0", true},   {"0x", true},  {"False", false},
      {"false", false}, {"FALSE", false}, {"0", false},   {"-0", false}, {"000", false},
  };
  for (const auto& c : cases) EXPECT_EQ(CalendarFlag(c.text), c.on) << '"' << c.text << '"';
}

}  // namespace
}  // namespace qmx
