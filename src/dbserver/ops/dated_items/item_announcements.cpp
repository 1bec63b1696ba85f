/*
 * Builds the view-status batches that announce dated items, each item under a fresh view key that
 * its alerts repeat. Hearings, deadlines and progress entries go through CaseAnnouncements, whose
 * single batch_ collects items and alerts until Batch hands it out or Reannounce stores it. A
 * schedule's batch is built directly, because its data kind, label and client differ. Only
 * Reannounce writes to the database here, so a reminder that is too long throws while the batch is
 * still in memory.
 */
#include "dbserver/ops/dated_items/item_announcements.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/codepage.h"
#include "common/guid.h"
#include "common/packed_lines.h"
#include "common/settings_store.h"
#include "dbserver/ops/dated_items/alert_times.h"
#include "dbserver/ops/dated_items/dated_item_kinds.h"
#include "dbserver/runner/request_limits.h"

namespace qmx {
namespace {

// "[tag] value" lines of the values that are not empty, in order, packed.
std::string TaggedContent(
    std::initializer_list<std::pair<std::string_view, std::string_view>> tagged) {
  std::vector<std::string> lines;
  for (const auto& [tag, value] : tagged) {
    // A hearing with a date and a place but no time yields two lines, the date's and the place's,
    // with no bare tag between them. Only the tag passes through Ko; the value is appended as it
    // came.
    if (!value.empty()) lines.push_back(Ko(tag) + std::string(value));
  }
  return PackLineList(lines);
}

// How many days ahead a reminder starts; 0 when it is off.
int64_t ReminderDays(bool on, std::string_view alram_kind) {
  // The kind is not looked at when the reminder is off, so an item with a switched-off reminder is
  // not refused, whatever its kind says.
  const int64_t days_ahead = on ? ReminderDaysAhead(alram_kind) : 0;
  // One alert row a day for every recipient: a reminder months ahead is
  // plausible, one of thousands of days is not, and would flood the table.
  if (days_ahead >= static_cast<int64_t>(kMaxRequestItems)) {
    throw RequestLimitError("a reminder of " + std::to_string(days_ahead) +
                            " days ahead makes more alerts than a request may make");
  }
  return days_ahead;
}

// The alerts of `item` for each span, under its view key.
void AddAlerts(ViewStatusBatch& batch, const ViewStatusItem& item, std::vector<AlertSpan> spans) {
  // The alerts copy the item's three keys, which tie them to it, while the span texts are moved
  // out of this function's own vector. No spans means no alerts, and the item is still announced.
  for (AlertSpan& span : spans) {
    batch.alerts.push_back({.view_key = item.view_key,
                            .rela_key = item.rela_key,
                            .alram_start = std::move(span.start),
                            .alram_end = std::move(span.end),
                            .suit_key = item.suit_key});
  }
}

}  // namespace

// Makes a batch of one item. The facts supply only the name of the key column, whose value becomes
// rela_key; the later delete of the view status looks for that value.
ViewStatusBatch HearingAnnouncement(const FieldList& request, const DatedItemFacts& facts) {
  CaseAnnouncements announcements(RequestVisibility(request));
  announcements.AddHearing(request.Get("suit_key"), request.Get(facts.key.view()),
                           {.judg_date = request.Get("judg_date"),
                            .judg_time = request.Get("judg_time"),
                            .judg_kind = request.Get("judg_kind"),
                            .judg_place = request.Get("judg_place")});
  return announcements.Batch();
}

// Same path as a hearing, with the deadline's own fields; the batch is returned as a copy, so it
// outlives the local collector.
ViewStatusBatch DeadlineAnnouncement(const FieldList& request, const DatedItemFacts& facts) {
  CaseAnnouncements announcements(RequestVisibility(request));
  announcements.AddDeadline(request.Get("suit_key"), request.Get(facts.key.view()),
                            {.unch_date = request.Get("unch_date"),
                             .base_date = request.Get("base_date"),
                             .unch_kind = request.Get("unch_kind")});
  return announcements.Batch();
}

// The reminder fields are passed on as text except alram, which is parsed to a bool here;
// AddProgressEntry checks the reminder's reach and may throw.
ViewStatusBatch ProgressEntryAnnouncement(const FieldList& request, const DatedItemFacts& facts) {
  CaseAnnouncements announcements(RequestVisibility(request));
  announcements.AddProgressEntry(request.Get("suit_key"), request.Get(facts.key.view()),
                                 {.moti_date = request.Get("moti_date"),
                                  .subject = request.Get("subject"),
                                  .content = request.Get("content"),
                                  .alram = ParseBooleanText(request.Get("alram")),
                                  .alram_date = request.Get("alram_date"),
                                  .alram_kind = request.Get("alram_kind"),
                                  .alram_start = request.Get("alram_start"),
                                  .alram_end = request.Get("alram_end")});
  return announcements.Batch();
}

// Unlike the case items this one is filed under the schedule data kind, takes its label from the
// facts and passes on the request's client_key. The suit_key comes from the request and is passed
// on as it is.
ViewStatusBatch ScheduleAnnouncement(const FieldList& request, const DatedItemFacts& facts) {
  const std::string alram_date = request.Get("alram_date");
  const std::string alram_kind = request.Get("alram_kind");
  const std::string alram_start = request.Get("alram_start");
  const std::string alram_end = request.Get("alram_end");
  const ReminderSetting reminder{.on = ParseBooleanText(request.Get("alram")),
                                 .date = alram_date,
                                 .kind = alram_kind,
                                 .day_start = alram_start,
                                 .day_end = alram_end};
  // Checked before the batch is put together; the exception leaves through the caller before it
  // has written the row.
  const int64_t days_ahead = ReminderDays(reminder.on, alram_kind);

  ViewStatusItem item{.view_key = NewGuidText(),
                      .view_date = request.Get(facts.date.view()),
                      .kind = Ko(facts.view_kind),
                      .subject = request.Get("subject"),
                      .content = request.Get("content"),
                      .rela_key = request.Get(facts.key.view()),
                      .suit_key = request.Get("suit_key"),
                      .client_key = request.Get("client_key")};
  ViewStatusBatch batch{.data_kind = std::string(kDataKindSchedule),
                        .view_type = request.Get("view_type"),
                        .view_group = request.Get("view_group"),
                        .write_user = request.Get("write_user"),
                        .items = {},
                        .alerts = {}};
  // Has to come before the move below, because the alerts copy their keys from `item`.
  AddAlerts(batch, item, ProgressReminders(reminder, days_ahead));
  batch.items.push_back(std::move(item));
  return batch;
}

CaseItemVisibility RequestVisibility(const FieldList& request) {
  return {.write_user = request.Get("write_user"),
          .view_type = request.Get("view_type"),
          .view_group = request.Get("view_group")};
}

// Owner and visibility are set once for the whole batch, so items with a different owner or group
// need a CaseAnnouncements of their own.
CaseAnnouncements::CaseAnnouncements(const CaseItemVisibility& visibility) {
  batch_.data_kind = std::string(kDataKindSuit);
  batch_.view_type = visibility.view_type;
  batch_.view_group = visibility.view_group;
  batch_.write_user = visibility.write_user;
}

void CaseAnnouncements::AddHearing(const std::string& suit_key, const std::string& rela_key,
                                   const HearingText& hearing) {
  // The date and time serve twice, as readable lines in the content and as the input from which
  // HearingAlerts works out the alert spans. The client is left empty, since the case is what the
  // item refers to.
  AddItem({.view_key = NewGuidText(),
           .view_date = hearing.judg_date,
           .kind = Ko("재판기일"),
           .subject = hearing.judg_kind,
           .content = TaggedContent({{"[기] ", hearing.judg_date},
                                     {"[시] ", hearing.judg_time},
                                     {"[장] ", hearing.judg_place}}),
           .rela_key = rela_key,
           .suit_key = suit_key,
           .client_key = {}},
          HearingAlerts(hearing.judg_date, hearing.judg_time));
}

void CaseAnnouncements::AddDeadline(const std::string& suit_key, const std::string& rela_key,
                                    const DeadlineText& deadline) {
  // Content and alerts both follow unch_date; base_date appears only as a line of the content, and
  // that line is dropped when it is empty.
  AddItem({.view_key = NewGuidText(),
           .view_date = deadline.unch_date,
           .kind = Ko("불변기일"),
           .subject = deadline.unch_kind,
           .content = TaggedContent({{"[기] ", deadline.unch_date}, {"[송] ", deadline.base_date}}),
           .rela_key = rela_key,
           .suit_key = suit_key,
           .client_key = {}},
          DeadlineAlerts(deadline.unch_date));
}

void CaseAnnouncements::AddProgressEntry(const std::string& suit_key, const std::string& rela_key,
                                         const ProgressEntryText& entry) {
  // Comes before AddItem so that a refused reminder leaves batch_ as it was, with the items added
  // earlier still intact.
  const int64_t days_ahead = ReminderDays(entry.alram, entry.alram_kind);
  const ReminderSetting reminder{.on = entry.alram,
                                 .date = entry.alram_date,
                                 .kind = entry.alram_kind,
                                 .day_start = entry.alram_start,
                                 .day_end = entry.alram_end};
  // The content is taken over unchanged, as it is packed already, whereas hearings and deadlines
  // have theirs composed from tagged lines.
  AddItem({.view_key = NewGuidText(),
           .view_date = entry.moti_date,
           .kind = Ko("사건진행"),
           .subject = entry.subject,
           .content = entry.content,
           .rela_key = rela_key,
           .suit_key = suit_key,
           .client_key = {}},
          ProgressReminders(reminder, days_ahead));
}

// Alerts first, then the item: AddAlerts reads the keys that the move would take away. An item
// with two spans adds two alerts and one item to the batch.
void CaseAnnouncements::AddItem(ViewStatusItem item, std::vector<AlertSpan> alerts) {
  AddAlerts(batch_, item, std::move(alerts));
  batch_.items.push_back(std::move(item));
}

// `rela_keys` should cover the items in the batch: an item announced before whose key is missing
// here would keep its old entries beside the new ones. The delete precedes the insert because both
// work on the same item keys. The batch is not emptied, so a second call would store the same view
// keys again.
void CaseAnnouncements::Reannounce(MySqlSession& session,
                                   std::span<const std::string> rela_keys) const {
  DeleteViewStatusOfItems(session, rela_keys);
  AddViewStatus(session, batch_);
}

}  // namespace qmx
