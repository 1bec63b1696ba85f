/*
 * Collects announcements of hearings, deadlines and progress entries of cases, together with their
 * alerts, and writes them in one batch. The constructor fixes who may see the batch; each Add
 * function then builds an item and its alert times and passes both to AddItem. Nothing reaches the
 * database until Announce or Reannounce is called, so all items have to be added before that.
 */
#include "dbserver/ops/proceedings/case_announcements.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/codepage.h"
#include "common/guid.h"
#include "common/packed_lines.h"
#include "dbserver/ops/proceedings/alert_times.h"
#include "dbserver/runner/request_limits.h"

namespace qmx {
namespace {

// "[tag] value" lines of the values that are not empty, in order, packed.
std::string TaggedContent(
    std::initializer_list<std::pair<std::string_view, std::string_view>> tagged) {
  std::vector<std::string> lines;
  for (const auto& [tag, value] : tagged) {
    // Only the tag goes through Ko; the value is appended as it came. A hearing with a date but no
    // time or place gives a single line, the one tagged "[기] ".
    if (!value.empty()) lines.push_back(Ko(tag) + std::string(value));
  }
  return PackLineList(lines);
}

}  // namespace

CaseItemVisibility RequestVisibility(const FieldList& request) {
  return {.write_user = request.Get("write_user"),
          .view_type = request.Get("view_type"),
          .view_group = request.Get("view_group")};
}

// These values are held once for the batch and not per item, so items with different visibility
// need separate CaseAnnouncements objects.
CaseAnnouncements::CaseAnnouncements(const CaseItemVisibility& visibility) {
  batch_.data_kind = std::string(kDataKindSuit);
  batch_.view_type = visibility.view_type;
  batch_.view_group = visibility.view_group;
  batch_.write_user = visibility.write_user;
}

void CaseAnnouncements::AddHearing(const std::string& suit_key, const std::string& rela_key,
                                   const HearingText& hearing) {
  // The view key is new for every item, also when it replaces an earlier announcement. What links
  // the item to its source row is rela_key, which is why Reannounce deletes by that key.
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
  // Only unch_date sets the item's date and its alerts; base_date appears in the content alone.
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
  // With the reminder off the kind is not evaluated and the distance is 0, so the limit below
  // cannot refuse an entry because of an unused setting.
  const int64_t days_ahead = entry.alram ? ReminderDaysAhead(entry.alram_kind) : 0;
  // One alert row a day for every recipient: a reminder months ahead is
  // plausible, one of thousands of days is not, and would flood the table.
  if (days_ahead >= static_cast<int64_t>(kMaxRequestItems)) {
    // Thrown before AddItem, so the refused entry leaves neither an item nor an alert in the
    // batch. The largest distance accepted is kMaxRequestItems - 1.
    throw RequestLimitError("a reminder of " + std::to_string(days_ahead) +
                            " days ahead makes more alerts than a request may make");
  }
  const ReminderSetting reminder{.on = entry.alram,
                                 .date = entry.alram_date,
                                 .kind = entry.alram_kind,
                                 .day_start = entry.alram_start,
                                 .day_end = entry.alram_end};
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

// The alerts go under the item's view key, for its row and case.
void CaseAnnouncements::AddItem(ViewStatusItem item, std::vector<AlertSpan> alerts) {
  // The alerts copy their keys from the item, so this loop must come before the item is moved into
  // the batch. An item without alerts is still added.
  for (AlertSpan& span : alerts) {
    batch_.alerts.push_back({.view_key = item.view_key,
                             .rela_key = item.rela_key,
                             .alram_start = std::move(span.start),
                             .alram_end = std::move(span.end),
                             .suit_key = item.suit_key});
  }
  batch_.items.push_back(std::move(item));
}

// The batch is not emptied, so a second call would pass on the same items with the same view keys.
void CaseAnnouncements::Announce(MySqlSession& session) const {
  AddViewStatus(session, batch_);
}

void CaseAnnouncements::Reannounce(MySqlSession& session,
                                   std::span<const std::string> rela_keys) const {
  // The delete has to come first: the new items may carry the same rela_keys, and deleting
  // afterwards would remove them as well.
  DeleteViewStatusOfItems(session, rela_keys);
  AddViewStatus(session, batch_);
}

}  // namespace qmx
