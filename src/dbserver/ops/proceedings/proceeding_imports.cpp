/*
 * Takes numbered hearings or documents from a client's list into a case and replies with how many
 * were already held and how many were inserted. The list forms write to the case whose key the
 * request gives; the search forms first look the case up by its court number, and that step sends
 * the reply itself when there is nothing to import. Each entry is looked up in the case first,
 * which decides between update and insert. Hearings also feed one announcement object, sent after
 * the rows are written, and then the hearing summary is refreshed; documents have neither.
 */
#include "dbserver/ops/proceedings/proceeding_imports.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/codepage.h"
#include "common/day_number.h"
#include "common/field_list.h"
#include "common/guid.h"
#include "common/number_format.h"
#include "dbserver/ops/dated_items/case_summaries.h"
#include "dbserver/ops/dated_items/item_announcements.h"
#include "sql/result_columns.h"

namespace qmx {
namespace {

// The date of an entry that the search lists without one.
constexpr std::string_view kNoEntry = "*";

// The case an import writes to, and the visibility its hearings get.
struct ImportCase {
  std::string suit_key;
  CaseItemVisibility visibility;
};

// Entries left out for their "*" date are in neither count: a list of three with one hearing held,
// one "*" and one new gives updated 1 and inserted 1.
struct ImportCounts {
  int64_t updated = 0;
  int64_t inserted = 0;
};

// An nCnt that is no whole number counts as 0, so the import loops, which start at 1, do not run.
int64_t EntryCount(const OperationRequest& request) {
  return WholeNumber(request.Get("nCnt")).value_or(0);
}

// Entries are numbered from 1: the name "judg_date" with n = 2 gives the field judg_date2.
std::string Numbered(std::string_view name, int64_t n) {
  return std::string(name) + std::to_string(n);
}

// The first case with the request's court and court case number; its owner
// and visibility stand for the request's.
std::optional<ImportCase> FindCaseByCourtNumber(MySqlSession& session,
                                                const OperationRequest& request) {
  const SqlParam params[] = {
      SqlParam::Text(request.Get("b_value")), SqlParam::Text(request.Get("sn_year")),
      SqlParam::Text(request.Get("sn_gubn")), SqlParam::Text(request.Get("sn_num"))};
  const SqlResult found = session.Query(
      "select suit_key, write_user, view_type, view_group from tbl_suits "
      "where b_value = ? and sn_year = ? and sn_gubn = ? and sn_num = ? limit 1",
      params);
  if (found.rows.empty()) return std::nullopt;
  return ImportCase{.suit_key = ColumnText(found, 0, "suit_key"),
                    .visibility = {.write_user = ColumnText(found, 0, "write_user"),
                                   .view_type = ColumnText(found, 0, "view_type"),
                                   .view_group = ColumnText(found, 0, "view_group")}};
}

// The key of the case's first row of `sql`'s match, or nothing.
std::optional<std::string> FirstKey(MySqlSession& session, const SqlText& sql,
                                    std::span<const SqlParam> params) {
  const SqlResult found = session.Query(sql, params);
  if (found.rows.empty()) return std::nullopt;
  // A NULL key still counts as found and comes back as empty text; only a missing row gives
  // nothing.
  return found.rows[0][0].value_or("");
}

// Inserts the entries not yet held, updates those held (found by date and
// time), and announces every one afresh: the view status of the updated
// ones is replaced, not doubled.
ImportCounts ImportHearings(MySqlSession& session, const ImportCase& target,
                            const OperationRequest& request) {
  ImportCounts counts;
  CaseAnnouncements announcements(target.visibility);
  std::vector<std::string> updated_keys;
  // Read once, so that all rows of one list carry the same date even if the import runs past
  // midnight.
  const std::string today = TodayText();
  const int64_t entries = EntryCount(request);
  for (int64_t n = 1; n <= entries; ++n) {
    const HearingText hearing{.judg_date = request.Get(Numbered("judg_date", n)),
                              .judg_time = request.Get(Numbered("judg_time", n)),
                              .judg_kind = request.Get(Numbered("judg_kind", n)),
                              .judg_place = request.Get(Numbered("judg_place", n))};
    // Skipped before the look-up, so the entry is neither written, counted nor announced.
    if (hearing.judg_date == kNoEntry) continue;
    const std::string result = request.Get(Numbered("judg_result", n));
    const SqlParam match[] = {SqlParam::Text(target.suit_key), SqlParam::Text(hearing.judg_date),
                              SqlParam::Text(hearing.judg_time)};
    // The look-up runs after the earlier entries are written: two entries with the same date and
    // time give one insert and then one update of that row, and the later values stay.
    std::optional<std::string> key =
        FirstKey(session,
                 "select judg_key from tbl_judg_fixed where suit_key = ? and judg_date = ? and "
                 "judg_time = ? limit 1",
                 match);
    if (key) {
      const SqlParam params[] = {SqlParam::Text(hearing.judg_date),
                                 SqlParam::Text(hearing.judg_time),
                                 SqlParam::Text(result),
                                 SqlParam::Text(hearing.judg_kind),
                                 SqlParam::Text(hearing.judg_place),
                                 SqlParam::Text(today),
                                 SqlParam::Text(*key)};
      // write_date is not touched, so the row keeps the day it was first written; only edit_date
      // moves.
      session.Execute(
          "update tbl_judg_fixed set judg_date = ?, judg_time = ?, judg_result = ?, "
          "judg_kind = ?, judg_place = ?, edit_date = ? where judg_key = ?",
          params);
      updated_keys.push_back(*key);
      ++counts.updated;
    } else {
      // Kept in `key` because the announcement below needs the new key as well as the row.
      key = NewGuidText();
      const SqlParam params[] = {SqlParam::Text(target.suit_key),
                                 SqlParam::Text(*key),
                                 SqlParam::Text(hearing.judg_date),
                                 SqlParam::Text(hearing.judg_time),
                                 SqlParam::Text(result),
                                 SqlParam::Text(hearing.judg_kind),
                                 SqlParam::Text(hearing.judg_place),
                                 SqlParam::Text(today),
                                 SqlParam::Text(today)};
      session.Execute(
          "insert into tbl_judg_fixed (suit_key, judg_key, judg_date, judg_time, judg_result, "
          "judg_kind, judg_place, write_date, edit_date) values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
          params);
      ++counts.inserted;
    }
    announcements.AddHearing(target.suit_key, *key, hearing);
  }
  // Runs after the loop, when the rows that the announcements name exist. updated_keys lists the
  // hearings whose earlier view status has to go; inserted ones have none.
  announcements.Reannounce(session, updated_keys);
  // Once for the whole list and after the last write, so that the summary reflects the final rows.
  RefreshHearingSummary(session, target.suit_key);
  return counts;
}

// Inserts the documents not yet held (found by date and description); a
// document held already is left as it is.
ImportCounts ImportDocuments(MySqlSession& session, const std::string& suit_key,
                             const OperationRequest& request) {
  // Both texts are the same for every imported document and mark it as registered from a search;
  // they are converted once, on the first call.
  static const std::string kDateType = Ko("제출일(검색)");
  static const std::string kDocName = Ko("검색 등록");
  ImportCounts counts;
  const std::string today = TodayText();
  const int64_t entries = EntryCount(request);
  for (int64_t n = 1; n <= entries; ++n) {
    const std::string file_date = request.Get(Numbered("file_date", n));
    if (file_date == kNoEntry) continue;
    const std::string doc_content = request.Get(Numbered("doc_content", n));
    const SqlParam match[] = {SqlParam::Text(suit_key), SqlParam::Text(file_date),
                              SqlParam::Text(doc_content)};
    if (FirstKey(session,
                 "select file_key from tbl_files_suit where suit_key = ? and file_date = ? and "
                 "doc_content = ? limit 1",
                 match)) {
      // Only counted, nothing is written: for documents UptCnt means "already held".
      ++counts.updated;
      continue;
    }
    // doc_exist is No because the import brings a date and a description but no file.
    const SqlParam params[] = {
        SqlParam::Text(suit_key),  SqlParam::Text(NewGuidText()), SqlParam::Text(file_date),
        SqlParam::Text(kDateType), SqlParam::Text(kDocName),      SqlParam::Text(doc_content),
        SqlParam::YesNo(false),    SqlParam::Text(today),         SqlParam::Text(today)};
    session.Execute(
        "insert into tbl_files_suit (suit_key, file_key, file_date, date_type, doc_name, "
        "doc_content, doc_exist, write_date, edit_date) values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        params);
    ++counts.inserted;
  }
  return counts;
}

void AnswerCounts(TDBUse& db, const ImportCounts& counts) {
  FieldList reply;
  reply.Set("UptCnt", std::to_string(counts.updated));
  reply.Set("IntCnt", std::to_string(counts.inserted));
  db.Answer(reply.Text());
}

// An empty list is answered at once; a court number that names no case
// imports nothing.
std::optional<ImportCase> CaseOfSearch(TDBUse& db, const OperationRequest& request) {
  // Checked before the look-up, so that an empty list costs no query and the client can tell it
  // from a case that was not found, which replies two zeros.
  if (EntryCount(request) < 1) {
    FieldList reply;
    reply.Set("skip", "-1");
    db.Answer(reply.Text());
    return std::nullopt;
  }
  // Without a value the reply has already been sent, so the callers must not answer again.
  std::optional<ImportCase> target = FindCaseByCourtNumber(db.Session(), request);
  if (!target) AnswerCounts(db, {});
  return target;
}

}  // namespace

// The case is not looked up: its key and visibility are taken from the request. An empty list is
// not cut short here; it replies two zeros and still refreshes the hearing summary.
void AddJudgSaList(TDBUse& db, const OperationRequest& request) {
  const ImportCase target{.suit_key = request.Get("suit_key"),
                          .visibility = RequestVisibility(request)};
  AnswerCounts(db, ImportHearings(db.Session(), target, request));
}

// The hearings get the visibility stored with the case that was found, not one sent by the client.
void AddJudgSaSch(TDBUse& db, const OperationRequest& request) {
  if (const std::optional<ImportCase> target = CaseOfSearch(db, request))
    AnswerCounts(db, ImportHearings(db.Session(), *target, request));
}

// Documents are not announced, so the case key is enough and no visibility is read.
void AddFilesSaList(TDBUse& db, const OperationRequest& request) {
  AnswerCounts(db, ImportDocuments(db.Session(), request.Get("suit_key"), request));
}

void AddFilesSaSch(TDBUse& db, const OperationRequest& request) {
  if (const std::optional<ImportCase> target = CaseOfSearch(db, request))
    AnswerCounts(db, ImportDocuments(db.Session(), target->suit_key, request));
}

}  // namespace qmx
