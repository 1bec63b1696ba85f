// The alert times of hearings, deadlines and progress-entry reminders.
#include "dbserver/ops/dated_items/alert_times.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/codepage.h"

namespace qmx {
namespace {

// Alerts as "start/end" texts, for one comparison per case.
std::vector<std::string> Spans(const std::vector<AlertSpan>& alerts) {
  std::vector<std::string> texts;
  for (const AlertSpan& alert : alerts) texts.push_back(alert.start + "/" + alert.end);
  return texts;
}

// The alert is the hearing time less two hours, cut down to a multiple of five minutes: 14:07
// gives 12:07, then 12:05. A result before 09:00 is raised to 09:00 of the same day, which is why
// 10:00 gives 09:00. Crossing midnight moves the date first, so 01:30 gives 23:30 of the day
// before and needs no raising.
TEST(AlertTimes, HearingAlertsOnTheLastFiveMinuteMarkTwoHoursAheadButNotBeforeNine) {
  const struct {
    const char* date;
    const char* time;
    const char* alert;  // start and end alike; "" for no alert
  } cases[] = {
      {"2026-03-10", "10:00", "2026-03-10 09:00"},  // 08:00 is before nine
      {"2026-03-10", "11:00", "2026-03-10 09:00"},  // exactly nine stays
      {"2026-03-10", "10:59", "2026-03-10 09:00"},
      {"2026-03-10", "14:00", "2026-03-10 12:00"},
      {"2026-03-10", "14:07", "2026-03-10 12:05"},
      {"2026-03-10", "14:04", "2026-03-10 12:00"},
      {"2026-03-10", "14:25", "2026-03-10 12:25"},
      {"2026-03-10", "15:35", "2026-03-10 13:35"},
      {"2026-03-10", "23:59", "2026-03-10 21:55"},
      {"2026-03-10", "08:00", "2026-03-10 09:00"},
      {"2026-03-10", "01:30", "2026-03-09 23:30"},
      {"2026-03-01", "01:30", "2026-02-28 23:30"},  // across a month end
      {"2024-03-01", "01:03", "2024-02-29 23:00"},  // into a leap day
      {"2026-01-01", "00:45", "2025-12-31 22:45"},  // across a year end
      {"2026-02-30", "10:00", ""},                  // no such day
      {"2026-3-10", "10:00", ""},
      {"2026-03-10", "9:30", ""},
      {"2026-03-10", "", ""},
      {"", "10:00", ""},
      {"2026-03-10", "24:00", ""},
      {"0001-01-01", "01:00", ""},  // its alert would fall before the calendar
  };
  for (const auto& c : cases) {
    // An empty alert text stands for an empty list, not for one alert with empty times.
    const std::vector<std::string> expected =
        *c.alert ? std::vector<std::string>{std::string(c.alert) + "/" + c.alert}
                 : std::vector<std::string>{};
    EXPECT_EQ(Spans(HearingAlerts(c.date, c.time)), expected) << c.date << " " << c.time;
  }
}

// Both alerts are single moments, with start equal to end. The date must be exactly YYYY-MM-DD; a
// time after it makes it unreadable and gives no alerts.
TEST(AlertTimes, DeadlineAlertsAtTenAndFourOfItsDay) {
  EXPECT_EQ(Spans(DeadlineAlerts("2026-03-10")),
            (std::vector<std::string>{"2026-03-10 10:00/2026-03-10 10:00",
                                      "2026-03-10 16:00/2026-03-10 16:00"}));
  for (const char* unreadable : {"", "2026/03/10", "2026-13-01", "2026-03-10 10:00"})
    EXPECT_TRUE(DeadlineAlerts(unreadable).empty()) << unreadable;
}

// The result is what remains once each mark and the outer spaces are gone, so "2일전2일전" reads as 22
// and a bare "10" as 10. Text that is no number, or one too large for 64 bits, gives 0, while a
// minus sign is kept.
TEST(AlertTimes, ReminderDaysAheadReadTheNumberBeforeTheDaysMark) {
  const struct {
    const char* kind;
    int64_t days;
  } cases[] = {
      {"2일전", 2},       {" 3 일전 ", 3}, {"10", 10},
      {"일전", 0},        {"이틀전", 0},   {"", 0},
      {"2일전2일전", 22}, {"-1일전", -1},  {"99999999999999999999일전", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ReminderDaysAhead(Ko(c.kind)), c.days) << c.kind;
}

// The list starts at the reminder day and goes back one day at a time, so N days ahead give N + 1
// alerts: 2 days before 2026-03-02 ends at 2026-02-28. A negative number gives none, and the run
// stops at 0001-01-01, so 5 days ahead of 0001-01-02 leave two alerts.
TEST(AlertTimes, ProgressRemindersRunDailyFromTheDaysAheadToTheReminderDay) {
  const struct {
    bool on;
    const char* date;
    const char* kind;
    std::vector<std::string> days;  // the alerts' days, each 09:00 to 18:00
  } cases[] = {
      {true, "2026-03-10", "2일전", {"2026-03-10", "2026-03-09", "2026-03-08"}},
      {true, "2026-03-02", "2일전", {"2026-03-02", "2026-03-01", "2026-02-28"}},
      {true, "2026-01-01", "1일전", {"2026-01-01", "2025-12-31"}},
      {true, "2026-03-10", "0일전", {"2026-03-10"}},
      {true, "2026-03-10", "모레", {"2026-03-10"}},  // no number: the day alone
      {true, "2026-03-10", "-1일전", {}},
      {true, "2026-3-10", "2일전", {}},
      {true, "", "2일전", {}},
      {false, "2026-03-10", "2일전", {}},
      {true, "0001-01-02", "5일전", {"0001-01-02", "0001-01-01"}},
  };
  for (const auto& c : cases) {
    const std::string kind = Ko(c.kind);
    const ReminderSetting setting{
        .on = c.on, .date = c.date, .kind = kind, .day_start = "09:00", .day_end = "18:00"};
    std::vector<std::string> expected;
    for (const std::string& day : c.days) expected.push_back(day + " 09:00/" + day + " 18:00");
    // The number of days is passed separately from the setting, so this also checks that what
    // ReminderDaysAhead returns, including 0 and -1, is handled.
    EXPECT_EQ(Spans(ProgressReminders(setting, ReminderDaysAhead(kind))), expected)
        << c.date << " " << c.kind;
  }
}

// Both times must be two-digit HH:MM from 00:00 to 23:59. If either one does not read, no day gets
// an alert, rather than an alert with one open end.
TEST(AlertTimes, ProgressRemindersNeedTimesOfDayThatRead) {
  const struct {
    const char* start;
    const char* end;
    size_t alerts;
  } cases[] = {
      {"09:00", "18:00", 2}, {"00:00", "23:59", 2}, {"09:00", "6pm", 0}, {"9:00", "18:00", 0},
      {"09:00", "24:00", 0}, {"", "18:00", 0},      {"09:00", "", 0},
  };
  const std::string kind = Ko("1일전");
  for (const auto& c : cases) {
    const ReminderSetting setting{
        .on = true, .date = "2026-03-10", .kind = kind, .day_start = c.start, .day_end = c.end};
    // One day ahead means two alerts when the times read: the reminder day and the day before.
    EXPECT_EQ(ProgressReminders(setting, 1).size(), c.alerts) << c.start << "-" << c.end;
  }
}

}  // namespace
}  // namespace qmx
