// Case searches, frame data and the printed case list through a running
// DsQMX over TCP, against an office database filled with many cases (with
// persons, contacts, two to four parties and a hearing each); beside each,
// in the same run, the same rows fetched straight with SQL on one kept
// session. Prints the p50 of each and the ratio.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench_text.h"
#include "common/codepage.h"
#include "common/field_list.h"
#include "office_fill.h"
#include "side_by_side_run.h"
#include "sql/mysql_session.h"
#include "sql/sql_text.h"

namespace qmx {
namespace {

using bench::DsQmxCall;
using bench::FillCases;
using bench::Numbered;
using bench::ParseCount;
using bench::RowCounter;
using bench::SideBySide;

constexpr std::string_view kUsage =
    "usage: bench_suit_search [--port P] [--cases N] [--requests N] [--no-fill]\n"
    "Fills the office database dataqmb (through the local account of the settings\n"
    "file; its password from the environment variable QMX_BENCH_MYSQL_PASSWORD)\n"
    "with N cases (default 50000) and times, through DsQMX on port P (default the\n"
    "setting DsPort), _findSuits (all cases, a text condition, hearings in a\n"
    "quarter), _viewFramesData and _PrSuitsList of 500 cases, each --requests times\n"
    "(default 20), against the same rows fetched with SQL. --no-fill keeps the\n"
    "cases of an earlier run.\n";

// The requesting user, who sees every case but the other user's own.
constexpr std::string_view kUser = bench::kFillUser;
// Also the smallest --cases accepted: Measurements spreads this many printed keys evenly over the
// filled cases, so there must be at least one case for each.
constexpr int kPrintedCases = 500;

struct Options : bench::SideBySideOptions {
  int cases = 50000;
};

// The shared parser keeps --port, --requests and --no-fill for itself and offers other names to
// the lambda; answering false there ends in a UsageError. Nothing is returned for --help, which
// ParseOrExplain answers with the usage.
std::optional<Options> ParseArguments(int argc, char** argv) {
  Options options;
  const bool run = bench::ForEachSideBySideOption(
      argc, argv, options, [&](std::string_view name, std::string_view value) {
        if (name != "--cases") return false;
        // Below 500 cases the integer step cases / kPrintedCases in Measurements would be 0 and
        // every printed key S000000, a case FillCases never makes since it numbers from 1. With
        // --no-fill the number still sets that step, so one larger than the earlier run's names
        // keys that are not in the database.
        options.cases = ParseCount(value, name, kPrintedCases, 10000000);
        return true;
      });
  if (!run) return std::nullopt;
  return options;
}

// ---- measuring -------------------------------------------------------------------

size_t ResultBytes(int port, std::string_view proc, std::string_view status,
                   const FieldList& fields) {
  // This side of a pair gives bytes while the SQL side gives rows, so the two results cannot be
  // compared with each other.
  return DsQmxCall(port, proc, status, fields).bytes;
}

// `extra` is set after the defaults because a search may name one of them again: the quarter
// search sends suit_date as CA over the default AA, and the text search schCnt as 1 over 0.
FieldList FindFields(std::initializer_list<std::pair<const char*, std::string>> extra) {
  FieldList fields;
  fields.Set("suit_date", "AA");
  fields.Set("suit_status", "AA");
  fields.Set("suit_kind", "CI%CR%FA%GT%ET");
  fields.Set("schCnt", "0");
  fields.Set("write_user", std::string(kUser));
  for (const auto& [name, value] : extra) fields.Set(name, value);
  return fields;
}

// What a direct client selects for a case search: the visible cases with the
// computed progress column, newest number first.
constexpr SqlFixed kSuitsSelect =
    "select A.*, if(A.moti_subject is null, null, concat(A.moti_subject, "
    "if(A.moti_date is null or A.moti_date = '', '', concat('(', A.moti_date, ')')))) as moti "
    "from tbl_suits A ";
// The parentheses keep the `or` from splitting a condition joined before it with `and`. Its marker
// stands last in the statement, so the user must be the last value bound.
constexpr SqlFixed kVisible = "(A.view_type = 'ALL' or A.write_user = ?)";

// The counter is all that remains of the result: `rows` gives the number, and `first` is what
// SqlFind takes as the first case's key.
RowCounter SqlQuery(MySqlSession& session, const SqlText& sql, std::vector<SqlParam> params) {
  RowCounter counter;
  session.Query(sql, params, counter);
  return counter;
}

size_t SqlRows(MySqlSession& session, const SqlText& sql, std::vector<SqlParam> params) {
  return SqlQuery(session, sql, std::move(params)).rows;
}

// The rows shown with one case: its proceedings tables and its parties with
// their persons and contacts.
size_t SqlFrameRows(MySqlSession& session, const std::string& suit_key) {
  size_t rows = 0;
  constexpr SqlFixed kTables[] = {"tbl_judg_fixed", "tbl_unch_fixed",   "tbl_motion_suit",
                                  "tbl_files_suit", "tbl_prepare_suit", "tbl_proc_fixed",
                                  "tbl_relate_suit"};
  // A table name cannot be a bound marker, so it is joined in as fixed text while the key is
  // bound. Seven tables and the party query below make eight statements for a case.
  for (SqlFixed table : kTables) {
    rows += SqlRows(session, "select * from " + table + " where suit_key = ?",
                    {SqlParam::Text(suit_key)});
  }
  // Left joins keep a party whose person or contact is missing.
  rows += SqlRows(session,
                  "select B.*, C.per_name, C.branch_name, C.per_addr_1, C.per_addr_2, "
                  "D.work_name, D.work_phone, D.work_fax, D.work_dept, D.work_position, "
                  "D.work_mobile, D.work_email from tbl_suit_per B "
                  "left join tbl_person C on C.per_key = B.per_key "
                  "left join tbl_per_work D on D.work_key = B.work_key where B.suit_key = ?",
                  {SqlParam::Text(suit_key)});
  return rows;
}

// A case search as a direct client makes it: the visible cases matching
// `where`, then the frame rows of the first one.
size_t SqlFind(MySqlSession& session, const SqlText& where, std::vector<SqlParam> params) {
  // kVisible follows `where` in the text, so its user goes behind the caller's values: the name
  // search binds the pattern, then user01.
  params.push_back(SqlParam::Text(kUser));
  SqlText sql = kSuitsSelect + " where " + where;
  // An empty `where` leaves "where (A.view_type ...", so " and " may only follow a real condition.
  if (!where.empty()) sql += " and ";
  sql += kVisible + " order by A.suit_no desc";
  const RowCounter cases = SqlQuery(session, sql, std::move(params));
  // With no case found there is no first key to look up, so the frame queries are skipped and the
  // result is 0.
  return cases.rows + (cases.rows ? SqlFrameRows(session, cases.first) : 0);
}

// Only builds the pairs; the lambdas run after this function has returned. That is why
// text_search, printed_params and printed_marks are captured by copy even beside [&]: references
// to these locals would dangle. `session` belongs to the caller and has to outlive the returned
// list.
std::vector<SideBySide> Measurements(int port, int cases, MySqlSession& session) {
  std::string printed_keys;
  std::vector<SqlParam> printed_params;
  SqlText printed_marks;
  for (int i = 1; i <= kPrintedCases; ++i) {
    // 50000 cases give a step of 100, so the keys are S000100, S000200 and on to S050000. The
    // division rounds down, so the last key never passes the last case: 50499 cases end at S050000
    // too.
    const std::string key = Numbered("S", i * (cases / kPrintedCases));
    // DsQMX gets the keys as one text with % after each, the SQL side as one marker and one bound
    // value a key, in the same order.
    printed_keys += key + "%";
    if (i > 1) printed_marks += ", ";
    printed_marks += "?";
    printed_params.push_back(SqlParam::Text(key));
  }
  // Case names are "사건 i", so this matches the numbers that begin with 12: among 50000 cases 12,
  // 120-129, 1200-1299 and 12000-12999, 1111 in all. Every tenth case is hidden from the user,
  // which leaves 1000.
  const std::string text_search = Ko("사건 12");
  return {
      {"_findSuits, all cases",
       [=] { return ResultBytes(port, "findSuits", "findSuits", FindFields({})); },
       [&] { return SqlFind(session, "", {}); }},
      {"_findSuits, case name contains",
       [=] {
         return ResultBytes(
             port, "findSuits", "findSuits",
             FindFields({{"schCnt", "1"}, {"sch_type1", "AF"}, {"sch_text1", text_search}}));
       },
       [&, text_search] {
         return SqlFind(session, "A.suit_name like ?", {SqlParam::Text("%" + text_search + "%")});
       }},
      {"_findSuits, hearings in a quarter",
       [=] {
         return ResultBytes(port, "findSuits", "findSuits",
                            FindFields({{"suit_date", "CA"},
                                        {"suit_date1", "2024-01-01"},
                                        {"suit_date2", "2024-03-31"}}));
       },
       [&] {
         // `exists` gives a case once however many hearings fall in the range, where a join would
         // repeat it. `between` includes both end days: 91 of the 1826 days that FillCases spreads
         // hearings over, so about one case in twenty.
         return SqlFind(session,
                        "exists (select 1 from tbl_judg_fixed J where J.suit_key = A.suit_key "
                        "and J.judg_date between ? and ?)",
                        {SqlParam::Text("2024-01-01"), SqlParam::Text("2024-03-31")});
       }},
      {"_viewFramesData, one case",
       [=] {
         // Case 123 exists even in the smallest permitted fill and is not a tenth case, so the
         // user may see it. FillCases gives it one hearing and 2 + 123 % 3 = 2 parties.
         FieldList fields;
         fields.Set("suit_key", Numbered("S", 123));
         return ResultBytes(port, "viewFramesData", "viewFramesData", fields);
       },
       [&] { return SqlFrameRows(session, Numbered("S", 123)); }},
      {"_PrSuitsList, 500 cases",
       [=] {
         FieldList fields;
         fields.Set("suit_key", printed_keys);
         fields.Set("SortField", "suit_no");
         return ResultBytes(port, "PrSuitsList", "getDbData", fields);
       },
       [&, printed_params, printed_marks] {
         // One row a party, not a case: in a fill of 50000 the 500 printed cases have two to four
         // parties each and give 1501 rows.
         return SqlRows(session,
                        "select A.*, B.req_per, B.input_od, C.per_name, C.branch_name, "
                        "C.per_addr_1, C.per_addr_2, C.tax_num, C.per_num, C.tax_owner, "
                        "D.home_phone, D.work_phone, D.work_mobile from tbl_suits A "
                        "left join tbl_suit_per B on B.suit_key = A.suit_key "
                        "left join tbl_person C on C.per_key = B.per_key "
                        "left join tbl_per_work D on D.per_key = B.per_key "
                        "where A.suit_key in (" +
                            printed_marks + ") order by A.suit_key, B.input_od",
                        printed_params);
       }},
  };
}

int Run(int argc, char** argv) {
  int exit_code = 0;
  const std::optional<Options> parsed = bench::ParseOrExplain(
      "bench_suit_search", kUsage, [&] { return ParseArguments(argc, argv); }, exit_code);
  // Nothing to run with: exit_code is 0 after --help and 2 after a bad command line.
  if (!parsed) return exit_code;
  const Options& options = *parsed;
  bench::RunSideBySide(
      options,
      [&](MySqlSession& session) {
        FillCases(session, options.cases);
        return std::to_string(options.cases) + " cases";
      },
      [&](int port, MySqlSession& session) { return Measurements(port, options.cases, session); },
      "result bytes");
  return 0;
}

}  // namespace
}  // namespace qmx

// An exception that escapes Run becomes status 1, distinct from the 2 of a bad command line.
int main(int argc, char** argv) {
  return qmx::bench::RunProgram("bench_suit_search", qmx::Run, argc, argv);
}
