#include "dbserver/ops/dated_items/alert_times.h"

#include "common/codepage.h"
#include "common/day_number.h"
#include "common/number_format.h"

namespace qmx {
namespace {

constexpr int32_t kMinutesPerDay = 24 * 60;
constexpr int32_t kMsPerMinute = 60 * 1000;
constexpr int32_t kHearingLead = 2 * 60;  // minutes before the hearing
constexpr int32_t kFirstAlertOfDay = 9 * 60;

// The minute counted from the start of day 0, so that going back across
// midnight is plain subtraction.
int64_t MinuteNumber(double date_time) {
  const DateTimeParts parts = SplitDateTime(date_time);
  return int64_t{parts.day_number} * kMinutesPerDay + parts.ms_of_day / kMsPerMinute;
}

std::string MinuteText(int64_t minute_number) {
  const auto day = static_cast<int32_t>(minute_number / kMinutesPerDay);
  const auto minute = static_cast<int32_t>(minute_number % kMinutesPerDay);
  return FormatDateTimeText(DateTimeValue(day, minute * kMsPerMinute), false);
}

AlertSpan AtOneMoment(std::string moment) {
  return {moment, moment};
}

// A code page 949 text without any `piece`; compared character by
// character so that a match cannot start on the second byte of a character.
std::string WithoutPiece(std::string_view text, std::string_view piece) {
  std::string rest;
  for (size_t i = 0; i < text.size();) {
    if (text.substr(i).starts_with(piece)) {
      i += piece.size();
      continue;
    }
    const size_t width = static_cast<unsigned char>(text[i]) >= 0x81 ? 2 : 1;
    rest.append(text.substr(i, width));
    i += width;
  }
  return rest;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::vector<AlertSpan> HearingAlerts(std::string_view judg_date, std::string_view judg_time) {
  const std::optional<double> moment =
      ReadDateTime(std::string(judg_date) + " " + std::string(judg_time));
  if (!moment) return {};
  try {
    const int64_t hearing = MinuteNumber(*moment);
    int64_t alert = hearing - kHearingLead;
    if (alert % kMinutesPerDay < kFirstAlertOfDay) {
      alert = hearing / kMinutesPerDay * kMinutesPerDay + kFirstAlertOfDay;
    } else {
      alert -= alert % 5;  // back to the last five-minute mark
    }
    return {AtOneMoment(MinuteText(alert))};
  } catch (const DateError&) {
    // A hearing so early in the calendar that its alert would fall before it.
    return {};
  }
}

std::vector<AlertSpan> DeadlineAlerts(std::string_view unch_date) {
  const std::optional<int32_t> day_number = ReadDate(unch_date);
  if (!day_number) return {};
  const std::string day = FormatDateText(*day_number);
  return {AtOneMoment(day + " 10:00"), AtOneMoment(day + " 16:00")};
}

int64_t ReminderDaysAhead(std::string_view alram_kind) {
  static const std::string kDaysBefore = Ko("일전");
  return WholeNumber(TrimBlanks(WithoutPiece(alram_kind, kDaysBefore))).value_or(0);
}

std::vector<AlertSpan> ProgressReminders(const ReminderSetting& setting, int64_t days_ahead) {
  if (!setting.on) return {};
  const std::optional<int32_t> reminder_day = ReadDate(setting.date);
  if (!reminder_day) return {};
  // The times are typed by the user and the same every day: when they are
  // no times of day, no day gets an alert.
  const std::string start = " " + std::string(setting.day_start);
  const std::string end = " " + std::string(setting.day_end);
  const std::string date(setting.date);
  if (!ReadDateTime(date + start) || !ReadDateTime(date + end)) return {};
  std::vector<AlertSpan> alerts;
  for (int64_t i = 0; i <= days_ahead && *reminder_day - i >= kFirstDayNumber; ++i) {
    const std::string day = FormatDateText(static_cast<int32_t>(*reminder_day - i));
    alerts.push_back({day + start, day + end});
  }
  return alerts;
}

}  // namespace qmx
