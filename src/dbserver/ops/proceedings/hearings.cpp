/*
 * Writes the hearings of a case and keeps the row, the next-hearing summary and the announcement
 * in step. An add or edit reads the fields, prepares the announcement, runs its statement,
 * refreshes the summary and only then announces. AddJudg and EditJudg add just the answer, so
 * other code can call the two Write functions with its own session and fields. DelJudg works from
 * key lines, and JudgDataChange refreshes all cases at once.
 */
#include "dbserver/ops/proceedings/hearings.h"

#include <string>

#include "common/day_number.h"
#include "dbserver/ops/proceedings/case_announcements.h"
#include "dbserver/ops/proceedings/case_item_keys.h"
#include "dbserver/ops/proceedings/case_summaries.h"

namespace qmx {
namespace {

// Holds what the announcement needs; judg_result and judg_content go to the row only and are read
// where the parameters are built.
HearingText RequestHearing(const FieldList& request) {
  return {.judg_date = request.Get("judg_date"),
          .judg_time = request.Get("judg_time"),
          .judg_kind = request.Get("judg_kind"),
          .judg_place = request.Get("judg_place")};
}

}  // namespace

// The caller must supply both suit_key and judg_key; no key is generated here.
void WriteNewHearing(MySqlSession& session, const FieldList& fields) {
  const std::string suit_key = fields.Get("suit_key");
  const std::string judg_key = fields.Get("judg_key");
  const HearingText hearing = RequestHearing(fields);
  CaseAnnouncements announcements(RequestVisibility(fields));
  announcements.AddHearing(suit_key, judg_key, hearing);

  const std::string today = TodayText();
  // Ten values for ten placeholders, in column order; today goes in twice, for write_date and
  // edit_date.
  const SqlParam params[] = {SqlParam::Text(suit_key),
                             SqlParam::Text(judg_key),
                             SqlParam::Text(hearing.judg_date),
                             SqlParam::Text(hearing.judg_time),
                             SqlParam::Text(fields.Get("judg_result")),
                             SqlParam::Text(fields.Get("judg_content")),
                             SqlParam::Text(hearing.judg_kind),
                             SqlParam::Text(hearing.judg_place),
                             SqlParam::Text(today),
                             SqlParam::Text(today)};
  session.Execute(
      "insert into tbl_judg_fixed (suit_key, judg_key, judg_date, judg_time, judg_result, "
      "judg_content, judg_kind, judg_place, write_date, edit_date) "
      "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      params);
  // Must follow the insert, or the summary would be worked out without the new hearing.
  RefreshHearingSummary(session, suit_key);
  announcements.Announce(session);
}

// Rewrites every column the insert fills except suit_key, judg_key and write_date. A field absent
// from the request is not skipped: its column takes whatever Get returns for it.
void WriteHearingChange(MySqlSession& session, const FieldList& fields) {
  const std::string suit_key = fields.Get("suit_key");
  const std::string judg_key = fields.Get("judg_key");
  const HearingText hearing = RequestHearing(fields);
  CaseAnnouncements announcements(RequestVisibility(fields));
  announcements.AddHearing(suit_key, judg_key, hearing);

  // judg_key comes last because its placeholder stands in the where clause, after the assignments.
  const SqlParam params[] = {SqlParam::Text(hearing.judg_date),
                             SqlParam::Text(hearing.judg_time),
                             SqlParam::Text(fields.Get("judg_result")),
                             SqlParam::Text(fields.Get("judg_content")),
                             SqlParam::Text(hearing.judg_kind),
                             SqlParam::Text(hearing.judg_place),
                             SqlParam::Text(TodayText()),
                             SqlParam::Text(judg_key)};
  session.Execute(
      "update tbl_judg_fixed set judg_date = ?, judg_time = ?, judg_result = ?, "
      "judg_content = ?, judg_kind = ?, judg_place = ?, edit_date = ? where judg_key = ?",
      params);
  RefreshHearingSummary(session, suit_key);
  const std::string replaced[] = {judg_key};
  // Reannounce instead of Announce, since this key may already have been announced with the old
  // date or place.
  announcements.Reannounce(session, replaced);
}

void AddJudg(TDBUse& db, const OperationRequest& request) {
  WriteNewHearing(db.Session(), request);
  db.Answer();
}

void EditJudg(TDBUse& db, const OperationRequest& request) {
  WriteHearingChange(db.Session(), request);
  db.Answer();
}

void DelJudg(TDBUse& db, const OperationRequest& request) {
  const CaseItemKeys items = ReadCaseItemKeys(request);
  // The suit_key line has already been kept out of items.keys, so judg_key is compared with
  // hearing keys alone.
  DeleteCaseItems(db.Session(), items, "tbl_judg_fixed", "judg_key");
  RefreshHearingSummary(db.Session(), items.suit_key);
  db.Answer();
}

// The request parameter is unnamed because nothing in it is used; it is there to fit the signature
// of an operation.
void JudgDataChange(TDBUse& db, const OperationRequest&) {
  RefreshAllHearingSummaries(db.Session());
  db.Answer();
}

}  // namespace qmx
