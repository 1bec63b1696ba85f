// The view-status entries and alerts with which dated items (hearings,
// deadlines, progress entries, appointments, anniversaries) are announced to
// the users: one batch per operation, filled item by item, then fanned out
// in one go.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "common/field_list.h"
#include "dbserver/ops/dated_items/alert_times.h"
#include "dbserver/ops/view_status/view_status_fanout.h"
#include "sql/mysql_session.h"

namespace qmx {

struct DatedItemFacts;

// The announcement of the item that `request` adds or changes, under a new
// view key. Throws RequestLimitError when a reminder reaches further back
// than a request may make rows, so that the caller writes nothing.
using ItemAnnouncement = ViewStatusBatch (*)(const FieldList& request, const DatedItemFacts& facts);

ViewStatusBatch HearingAnnouncement(const FieldList& request, const DatedItemFacts& facts);
ViewStatusBatch DeadlineAnnouncement(const FieldList& request, const DatedItemFacts& facts);
ViewStatusBatch ProgressEntryAnnouncement(const FieldList& request, const DatedItemFacts& facts);
// For the users who see schedules, with its reminder's alerts.
ViewStatusBatch ScheduleAnnouncement(const FieldList& request, const DatedItemFacts& facts);

// Who owns the items and who may see them.
struct CaseItemVisibility {
  std::string write_user;
  std::string view_type;
  std::string view_group;
};

// The request's write_user, view_type and view_group.
CaseItemVisibility RequestVisibility(const FieldList& request);

struct HearingText {
  std::string judg_date;
  std::string judg_time;
  std::string judg_kind;
  std::string judg_place;
};

struct DeadlineText {
  std::string unch_date;
  std::string base_date;
  std::string unch_kind;
};

struct ProgressEntryText {
  std::string moti_date;
  std::string subject;
  std::string content;  // packed lines, as the client sends them
  bool alram = false;
  std::string alram_date;
  std::string alram_kind;
  std::string alram_start;
  std::string alram_end;
};

class CaseAnnouncements {
 public:
  explicit CaseAnnouncements(const CaseItemVisibility& visibility);

  // Each adds one item under a new view key, `rela_key` being the row's
  // own key, with its alerts.
  void AddHearing(const std::string& suit_key, const std::string& rela_key,
                  const HearingText& hearing);
  void AddDeadline(const std::string& suit_key, const std::string& rela_key,
                   const DeadlineText& deadline);
  // Throws RequestLimitError when the reminder reaches further back than a
  // request may make rows, before anything is written.
  void AddProgressEntry(const std::string& suit_key, const std::string& rela_key,
                        const ProgressEntryText& entry);

  const ViewStatusBatch& Batch() const { return batch_; }

  // Fans the items out to their users after removing the view status and
  // alerts of `rela_keys`: an item that was announced before is announced
  // anew, not twice.
  void Reannounce(MySqlSession& session, std::span<const std::string> rela_keys) const;

 private:
  void AddItem(ViewStatusItem item, std::vector<AlertSpan> alerts);

  ViewStatusBatch batch_;
};

}  // namespace qmx
