/*
 * Stores, changes and removes progress entries, and keeps the case's progress summary in step with
 * them. One column list drives both the insert and the update, so values and columns are paired by
 * position. An add or change collects its announcement from the request, writes the row, refreshes
 * the summary and then announces; a removal deletes the entries and refreshes the summary. The two
 * write functions send no reply, so they can serve as steps of a larger operation.
 */
#include "dbserver/ops/proceedings/progress_entries.h"

#include <string>
#include <string_view>
#include <vector>

#include "common/day_number.h"
#include "common/packed_lines.h"
#include "common/settings_store.h"
#include "dbserver/ops/proceedings/case_announcements.h"
#include "dbserver/ops/proceedings/case_item_keys.h"
#include "dbserver/ops/proceedings/case_summaries.h"
#include "sql/dated_insert.h"
#include "sql/sql_text.h"

namespace qmx {
namespace {

// The columns an entry's request fills besides its keys and dates, in the
// order of the statements.
constexpr SqlFixed kEntryColumns[] = {"moti_date", "subject",    "content",    "outcome",
                                      "alram",     "alram_date", "alram_kind", "alram_start",
                                      "alram_end", "msg",        "msg_time",   "msg_text",
                                      "msg_take",  "msg_send",   "msg_result"};

// The client's text for these columns is read by ParseBooleanText and stored as yes or no; a flag
// column not named here would be stored as raw text.
bool IsYesNo(std::string_view column) {
  return column == "alram" || column == "msg" || column == "msg_result";
}
bool IsMultiLine(std::string_view column) {
  return column == "content" || column == "msg_text";
}

enum class MultiLine { kUnpacked, kAsReceived };

// Value i belongs to kEntryColumns[i]. Both writers rely on this, so no column may be skipped
// here.
std::vector<SqlParam> EntryValues(const FieldList& request, MultiLine multi_line) {
  std::vector<SqlParam> values;
  for (SqlFixed column : kEntryColumns) {
    const std::string value = request.Get(column.view());
    if (IsYesNo(column.view())) {
      values.push_back(SqlParam::YesNo(ParseBooleanText(value)));
    } else if (IsMultiLine(column.view()) && multi_line == MultiLine::kUnpacked) {
      values.push_back(SqlParam::Text(UnpackLines(value)));
    } else {
      values.push_back(SqlParam::Text(value));
    }
  }
  return values;
}

// The content goes to the announcement as received, even when the row gets it unpacked. The
// outcome and the msg columns are not passed on.
ProgressEntryText RequestEntry(const FieldList& request) {
  return {.moti_date = request.Get("moti_date"),
          .subject = request.Get("subject"),
          .content = request.Get("content"),
          .alram = ParseBooleanText(request.Get("alram")),
          .alram_date = request.Get("alram_date"),
          .alram_kind = request.Get("alram_kind"),
          .alram_start = request.Get("alram_start"),
          .alram_end = request.Get("alram_end")};
}

}  // namespace

void WriteNewProgressEntry(MySqlSession& session, const FieldList& fields) {
  const std::string suit_key = fields.Get("suit_key");
  const std::string moti_key = fields.Get("moti_key");
  CaseAnnouncements announcements(RequestVisibility(fields));
  announcements.AddProgressEntry(suit_key, moti_key, RequestEntry(fields));

  DatedInsert entry;
  entry.Add("suit_key", SqlParam::Text(suit_key));
  entry.Add("moti_key", SqlParam::Text(moti_key));
  const std::vector<SqlParam> values = EntryValues(fields, MultiLine::kUnpacked);
  for (size_t i = 0; i < values.size(); ++i) entry.Add(kEntryColumns[i], values[i]);
  entry.Execute(session, "tbl_motion_suit");
  RefreshProgressSummary(session, suit_key);
  announcements.Announce(session);
}

// The multi-line texts are stored as the client sends them back on a
// change, packed.
void WriteProgressEntryChange(MySqlSession& session, const FieldList& fields) {
  // Names the case for the announcement and the summary only; the update does not write it, so a
  // change cannot move an entry to another case.
  const std::string suit_key = fields.Get("suit_key");
  const std::string moti_key = fields.Get("moti_key");
  CaseAnnouncements announcements(RequestVisibility(fields));
  announcements.AddProgressEntry(suit_key, moti_key, RequestEntry(fields));

  SqlText assignments;
  // Each piece ends in ", " so that edit_date can close the list. That makes 17 placeholders: the
  // 15 columns, edit_date and moti_key, and params must be filled in this order.
  for (SqlFixed column : kEntryColumns) assignments += column + " = ?, ";
  std::vector<SqlParam> params = EntryValues(fields, MultiLine::kAsReceived);
  params.push_back(SqlParam::Text(TodayText()));
  params.push_back(SqlParam::Text(moti_key));
  session.Execute("update tbl_motion_suit set " + assignments + "edit_date = ? where moti_key = ?",
                  params);
  RefreshProgressSummary(session, suit_key);
  // Names the entry itself, so that its earlier announcement is replaced and not doubled.
  const std::string replaced[] = {moti_key};
  announcements.Reannounce(session, replaced);
}

void AddMoti(TDBUse& db, const OperationRequest& request) {
  WriteNewProgressEntry(db.Session(), request);
  db.Answer();
}

void EditMoti(TDBUse& db, const OperationRequest& request) {
  WriteProgressEntryChange(db.Session(), request);
  db.Answer();
}

void DelMoti(TDBUse& db, const OperationRequest& request) {
  const CaseItemKeys items = ReadCaseItemKeys(request);
  DeleteCaseItems(db.Session(), items, "tbl_motion_suit", "moti_key");
  // After the deletion, so that a removed entry no longer counts; the case key comes from the
  // request, not from the deleted rows.
  RefreshProgressSummary(db.Session(), items.suit_key);
  db.Answer();
}

}  // namespace qmx
