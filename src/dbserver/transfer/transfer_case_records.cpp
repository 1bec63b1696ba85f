// Hearings, and the documents and related cases of cases.
#include <map>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/guid.h"
#include "dbserver/transfer/source_rows.h"
#include "dbserver/transfer/transfer_steps.h"

namespace qmx {
namespace {

constexpr SqlFixed kHearingColumns[] = {"sa_key",      "gi_date", "gi_time", "gi_naeyong",
                                        "gi_gyeolgwa", "gi_gubn", "gi_place"};
constexpr SqlFixed kDocumentColumns[] = {"sa_key", "case_id", "je_date", "je_naeyong",
                                         "je_gyeolgwa"};

// Cases per statement when their hearing dates are set.
constexpr size_t kCasesPerUpdate = 500;

// Sets judg_date of many cases, a few hundred per statement, each value bound.
void SetHearingDates(MySqlSession& session, const std::map<std::string, std::string>& dates) {
  // The loop moves `next` on through the map, so each pass takes up where the last statement
  // ended, and an empty map sends nothing.
  auto next = dates.begin();
  while (next != dates.end()) {
    SqlText cases;
    SqlText keys;
    std::vector<SqlParam> when;
    std::vector<SqlParam> in;
    // Each case takes three parameters, two in the case expression and one in the key list, so a
    // full statement has 500 * 3 = 1500 of them.
    for (size_t n = 0; n < kCasesPerUpdate && next != dates.end(); ++n, ++next) {
      cases += " when ? then ?";
      keys += n == 0 ? SqlText("?") : SqlText(", ?");
      when.push_back(SqlParam::Text(next->first));
      when.push_back(SqlParam::Text(next->second));
      in.push_back(SqlParam::Text(next->first));
    }
    // Values must follow the order of the marks in the statement: first all key and date pairs,
    // then the keys again. For two cases that is k1, d1, k2, d2, k1, k2.
    when.insert(when.end(), in.begin(), in.end());
    // The case expression has no else branch and gives null for a key it does not list; the where
    // clause keeps all other cases out of the update.
    session.Execute("update tbl_suits set judg_date = case suit_key" + cases +
                        " end where suit_key in (" + keys + ")",
                    when);
  }
}

}  // namespace

// A hearing later than the first hearing of its case becomes the case's
// hearing date.
void TransferHearings(TransferRun& run) {
  const SourceRows rows(run.source, "TB_GIIL", kHearingColumns);
  std::map<std::string, std::string> case_dates;  // the last one set per case wins
  for (size_t i = 0; i < rows.size(); ++i) {
    const SourceRow row = rows[i];
    const std::string& date = row["gi_date"];
    // These are views into the texts held by `rows`, which outlives the loop. The order must be
    // that of the hearing query in TargetIndex::Load.
    const auto identity = {std::string_view(row["sa_key"]),     std::string_view(date),
                           std::string_view(row["gi_time"]),    std::string_view(row["gi_gubn"]),
                           std::string_view(row["gi_place"]),   std::string_view(row["gi_naeyong"]),
                           std::string_view(row["gi_gyeolgwa"])};
    // This also drops a hearing that the source itself repeats, since every hearing written below
    // is added to the index.
    if (run.known.HasHearing(identity)) continue;
    TargetRow hearing;
    hearing.Text("suit_key", row["sa_key"])
        .Text("judg_key", NewGuidText())
        .Text("judg_date", date)
        .Text("judg_time", row["gi_time"])
        .Text("judg_content", row["gi_naeyong"])
        .Text("judg_result", row["gi_gyeolgwa"])
        .Text("judg_kind", row["gi_gubn"])
        .Text("judg_place", row["gi_place"])
        .Dated(run.today);
    run.target.Insert("tbl_judg_fixed", hearing);
    // For the first hearing of a case this returns its own date, so the comparison below fails and
    // the case's date is left alone.
    const std::string first = run.known.AddHearing(identity, date);
    // Dates compare as text. With hearings "20240301", "20240510" and "20240402" in that order,
    // the first is "20240301", both others sort after it, and the case ends with "20240402". A
    // first hearing without a date sorts before any dated one.
    if (!date.empty() && first < date) case_dates.insert_or_assign(row["sa_key"], date);
  }
  // The cases themselves may still be waiting in the writer's queue; an update sent before them
  // would find no rows to change.
  run.target.Flush();
  SetHearingDates(run.target.Session(), case_dates);
}

// Every document of a case; a related case only when it is a named case of
// the office database.
void TransferCaseDocuments(TransferRun& run) {
  static const std::string kSubmitted = Ko("제출");
  const SourceRows rows(run.source, "TB_MINCASE", kDocumentColumns);
  for (size_t i = 0; i < rows.size(); ++i) {
    const SourceRow row = rows[i];
    const std::string& sa_key = row["sa_key"];
    // Must keep the column order of the document query in TargetIndex::Load.
    const auto identity = {std::string_view(sa_key), std::string_view(row["je_date"]),
                           std::string_view(row["je_naeyong"]),
                           std::string_view(row["je_gyeolgwa"])};
    // A known document skips just this block: its row may still name a related case that has not
    // been recorded.
    if (!run.known.HasDocument(identity)) {
      TargetRow document;
      document.Text("suit_key", sa_key)
          .Text("file_key", NewGuidText())
          .Text("file_date", row["je_date"])
          .Text("date_type", kSubmitted)
          .Text("doc_name", row["je_naeyong"])
          .Text("doc_content", row["je_gyeolgwa"])
          .Dated(run.today);
      run.target.Insert("tbl_files_suit", document);
      run.known.AddDocument(identity);
    }
    const std::string& case_id = row["case_id"];
    // CaseHasName sees cases that were in the database before as well as those added by
    // TransferCases, which therefore has to run first.
    if (case_id.empty() || !run.known.CaseHasName(case_id) ||
        run.known.HasRelation(sa_key, case_id))
      continue;
    TargetRow relation;
    relation.Text("suit_key", sa_key)
        .Text("rela_key", NewGuidText())
        .Text("rela_suit_key", case_id)
        .Dated(run.today);
    run.target.Insert("tbl_relate_suit", relation);
    run.known.AddRelation(sa_key, case_id);
  }
}

}  // namespace qmx
