/*
 * Copies facts from a case's hearings, deadlines and progress entries into its tbl_suits row. The
 * three single-case functions share the SummaryRefresh signature, so kDatedItems can point at
 * them. They read the item rows as they stand, so they must run after a change to those rows.
 */
#include "dbserver/ops/dated_items/case_summaries.h"

#include "common/day_number.h"
#include "sql/result_columns.h"
#include "sql/sql_text.h"

namespace qmx {

void RefreshHearingSummary(MySqlSession& session, const std::string& suit_key) {
  const SqlParam params[] = {SqlParam::Text(suit_key), SqlParam::Text(TodayText()),
                             SqlParam::Text(suit_key)};
  // min over no rows gives NULL; coalesce stores that as empty text, clearing a date that has
  // passed.
  session.Execute(
      "update tbl_suits set judg_date = coalesce((select min(judg_date) from tbl_judg_fixed "
      "where suit_key = ? and judg_date >= ?), '') where suit_key = ?",
      params);
}

void RefreshDeadlineSummary(MySqlSession& session, const std::string& suit_key) {
  const SqlParam params[] = {SqlParam::Text(suit_key), SqlParam::Text(TodayText()),
                             SqlParam::Text(suit_key)};
  // On 2030-03-01, deadlines of 2030-03-05 and 2030-03-20 store 2030-03-20.
  session.Execute(
      "update tbl_suits set unch_date = coalesce((select max(unch_date) from tbl_unch_fixed "
      "where suit_key = ? and unch_date >= ?), '') where suit_key = ?",
      params);
}

void RefreshProgressSummary(MySqlSession& session, const std::string& suit_key) {
  const SqlParam key[] = {SqlParam::Text(suit_key)};
  // Descending order puts entries without a date last, so a dated entry wins.
  const SqlResult latest = session.Query(
      "select moti_date, subject from tbl_motion_suit where suit_key = ? "
      "order by moti_date desc limit 1",
      key);
  // Without entries the update still runs, so deleting the last one blanks both columns.
  const bool any = !latest.rows.empty();
  const SqlParam params[] = {
      SqlParam::Text(any ? ColumnText(latest, 0, "moti_date") : std::string()),
      SqlParam::Text(any ? ColumnText(latest, 0, "subject") : std::string()),
      SqlParam::Text(suit_key)};
  session.Execute("update tbl_suits set moti_date = ?, moti_subject = ? where suit_key = ?",
                  params);
}

void RefreshAllHearingSummaries(MySqlSession& session) {
  const SqlParam today[] = {SqlParam::Text(TodayText())};
  // The inner join skips cases without a hearing ahead, so a past judg_date can remain; FixedDate
  // ignores such dates.
  session.Execute(
      "update tbl_suits s join (select suit_key, min(judg_date) as next_date from tbl_judg_fixed "
      "where judg_date >= ? group by suit_key) j on j.suit_key = s.suit_key "
      "set s.judg_date = j.next_date",
      today);
}

}  // namespace qmx
