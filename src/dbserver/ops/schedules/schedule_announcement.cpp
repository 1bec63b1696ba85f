/*
 * Turns the request that adds or changes a schedule row into the view-status batch that announces
 * it, without writing anything itself. The reminder's reach is checked first, then one item is
 * built from the request, and the reminder's spans become alerts that carry the item's keys. The
 * facts of the kind choose which request fields give the date and the key.
 */
#include "dbserver/ops/schedules/schedule_announcement.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/codepage.h"
#include "common/guid.h"
#include "common/settings_store.h"
#include "dbserver/ops/proceedings/alert_times.h"
#include "dbserver/runner/request_limits.h"

namespace qmx {

ViewStatusBatch ScheduleAnnouncement(const FieldList& request, const ScheduleKindFacts& facts) {
  const bool reminder_on = ParseBooleanText(request.Get("alram"));
  const std::string alram_kind = request.Get("alram_kind");
  // With the reminder off the reach is 0, whatever kind the request still names, so the limit
  // below cannot refuse it.
  const int64_t days_ahead = reminder_on ? ReminderDaysAhead(alram_kind) : 0;
  // One alert row a day for every recipient: a reminder months ahead is
  // plausible, one of thousands of days is not, and would flood the table.
  if (days_ahead >= static_cast<int64_t>(kMaxRequestItems)) {
    throw RequestLimitError("a reminder of " + std::to_string(days_ahead) +
                            " days ahead makes more alerts than a request may make");
  }

  ViewStatusItem item{.view_key = NewGuidText(),
                      .view_date = request.Get(facts.date.view()),
                      .kind = Ko(facts.view_kind),
                      .subject = request.Get("subject"),
                      .content = request.Get("content"),
                      .rela_key = request.Get(facts.key.view()),
                      .suit_key = request.Get("suit_key"),
                      .client_key = request.Get("client_key")};
  const std::string alram_date = request.Get("alram_date");
  const std::string alram_start = request.Get("alram_start");
  const std::string alram_end = request.Get("alram_end");
  const ReminderSetting reminder{.on = reminder_on,
                                 .date = alram_date,
                                 .kind = alram_kind,
                                 .day_start = alram_start,
                                 .day_end = alram_end};

  ViewStatusBatch batch{.data_kind = std::string(kDataKindSchedule),
                        .view_type = request.Get("view_type"),
                        .view_group = request.Get("view_group"),
                        .write_user = request.Get("write_user"),
                        .items = {},
                        .alerts = {}};
  // Every alert repeats the item's new view key, which ties it to this announcement and not to an
  // earlier one of the same row.
  for (AlertSpan& span : ProgressReminders(reminder, days_ahead)) {
    batch.alerts.push_back({.view_key = item.view_key,
                            .rela_key = item.rela_key,
                            .alram_start = std::move(span.start),
                            .alram_end = std::move(span.end),
                            .suit_key = item.suit_key});
  }
  // Moved only after the loop, which still copies the keys out of the item.
  batch.items.push_back(std::move(item));
  return batch;
}

}  // namespace qmx
