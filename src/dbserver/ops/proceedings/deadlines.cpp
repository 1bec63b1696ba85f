/*
 * Writes the deadlines of a case in a fixed order: the row, then the case's summary, then the
 * announcement. WriteNewDeadline and WriteDeadlineChange differ in their statement and in calling
 * Announce or Reannounce; AddUnch and EditUnch wrap them and send the answer. DelUnch uses the
 * shared delete by key lines and refreshes the summary itself.
 */
#include "dbserver/ops/proceedings/deadlines.h"

#include <string>

#include "common/day_number.h"
#include "dbserver/ops/proceedings/case_announcements.h"
#include "dbserver/ops/proceedings/case_item_keys.h"
#include "dbserver/ops/proceedings/case_summaries.h"

namespace qmx {
namespace {

// Gathers the fields that the row and the announcement have in common, so both are built from the
// same values.
DeadlineText RequestDeadline(const FieldList& request) {
  return {.unch_date = request.Get("unch_date"),
          .base_date = request.Get("base_date"),
          .unch_kind = request.Get("unch_kind")};
}

}  // namespace

void WriteNewDeadline(MySqlSession& session, const FieldList& fields) {
  const std::string suit_key = fields.Get("suit_key");
  const std::string unch_key = fields.Get("unch_key");
  const DeadlineText deadline = RequestDeadline(fields);
  CaseAnnouncements announcements(RequestVisibility(fields));
  // AddDeadline is given no session; the announcement reaches the database only through Announce
  // at the end, when the row is in.
  announcements.AddDeadline(suit_key, unch_key, deadline);

  // Read once, so that write_date and edit_date agree even when midnight passes in between.
  const std::string today = TodayText();
  // Bound by position in the order of the insert's column list, where base_date precedes
  // unch_date, the reverse of DeadlineText.
  const SqlParam params[] = {SqlParam::Text(suit_key),
                             SqlParam::Text(unch_key),
                             SqlParam::Text(deadline.base_date),
                             SqlParam::Text(deadline.unch_date),
                             SqlParam::Text(fields.Get("unch_result")),
                             SqlParam::Text(fields.Get("unch_content")),
                             SqlParam::Text(deadline.unch_kind),
                             SqlParam::Text(today),
                             SqlParam::Text(today)};
  session.Execute(
      "insert into tbl_unch_fixed (suit_key, unch_key, base_date, unch_date, unch_result, "
      "unch_content, unch_kind, write_date, edit_date) values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      params);
  RefreshDeadlineSummary(session, suit_key);
  announcements.Announce(session);
}

// The row is found by unch_key alone. suit_key is not written, so an edit never moves a deadline
// to another case; it only tells which case to refresh and announce.
void WriteDeadlineChange(MySqlSession& session, const FieldList& fields) {
  const std::string suit_key = fields.Get("suit_key");
  const std::string unch_key = fields.Get("unch_key");
  const DeadlineText deadline = RequestDeadline(fields);
  CaseAnnouncements announcements(RequestVisibility(fields));
  announcements.AddDeadline(suit_key, unch_key, deadline);

  const SqlParam params[] = {SqlParam::Text(deadline.base_date),
                             SqlParam::Text(deadline.unch_date),
                             SqlParam::Text(fields.Get("unch_result")),
                             SqlParam::Text(fields.Get("unch_content")),
                             SqlParam::Text(deadline.unch_kind),
                             SqlParam::Text(TodayText()),
                             SqlParam::Text(unch_key)};
  session.Execute(
      "update tbl_unch_fixed set base_date = ?, unch_date = ?, unch_result = ?, "
      "unch_content = ?, unch_kind = ?, edit_date = ? where unch_key = ?",
      params);
  RefreshDeadlineSummary(session, suit_key);
  // A list of one: the edited deadline keeps its key, and that key names the announcement to
  // replace.
  const std::string replaced[] = {unch_key};
  announcements.Reannounce(session, replaced);
}

void AddUnch(TDBUse& db, const OperationRequest& request) {
  WriteNewDeadline(db.Session(), request);
  db.Answer();
}

void EditUnch(TDBUse& db, const OperationRequest& request) {
  WriteDeadlineChange(db.Session(), request);
  db.Answer();
}

void DelUnch(TDBUse& db, const OperationRequest& request) {
  const CaseItemKeys items = ReadCaseItemKeys(request);
  DeleteCaseItems(db.Session(), items, "tbl_unch_fixed", "unch_key");
  // Once the rows are gone they can't tell their case, so it comes from the request's suit_key
  // line. This runs even when the request held no item keys.
  RefreshDeadlineSummary(db.Session(), items.suit_key);
  db.Answer();
}

}  // namespace qmx
