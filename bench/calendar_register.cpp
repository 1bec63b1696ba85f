// The two printed lists that read most rows at once, through a running DsQMX
// over TCP, against an office database of many cases: the calendar of one
// month of a user's view-status entries, and the register list of many
// entries with their linked hearings and cases. Beside each, in the same run,
// the same rows read with SQL on one kept session. Prints the p50 of each
// and the ratio.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench_text.h"
#include "common/codepage.h"
#include "common/day_number.h"
#include "common/field_list.h"
#include "office_fill.h"
#include "side_by_side_run.h"
#include "sql/mysql_session.h"
#include "sql/sql_text.h"

namespace qmx {
namespace {

using bench::DayText;
using bench::Numbered;
using bench::RowCounter;
using bench::SideBySide;

constexpr std::string_view kUsage =
    "usage: bench_calendar_register [--port P] [--requests N] [--no-fill]\n"
    "Fills the office database dataqmb (through the local account of the settings\n"
    "file; its password from the environment variable QMX_BENCH_MYSQL_PASSWORD),\n"
    "whose users must exist already, with 1000 cases, 20000 hearings, deadlines,\n"
    "progress entries and appointments fanned out to every user, and 5000 register\n"
    "entries each linked to a hearing of its case, and times, through DsQMX on\n"
    "port P (default the setting DsPort), _PrCalendar of one month of one user and\n"
    "_PrBooksList of 500 entries, each --requests times (default 20), against the\n"
    "same rows read with SQL. --no-fill keeps an earlier run's rows.\n";

constexpr std::string_view kUser = bench::kFillUser;
constexpr int kCases = 1000;
constexpr int kItems = 20000;
constexpr int kEntries = 5000;
// Every tenth register entry, so that the printed ones spread over the
// whole register and over many cases.
constexpr int kPrintedEntries = 500;
// Items and register entries spread over two years from this day; the
// month of the calendar lies inside that span.
constexpr std::string_view kFirstDay = "2025-01-01";
constexpr int kSpanDays = 730;
constexpr std::string_view kMonthStart = "2026-03-01";
constexpr std::string_view kMonthEnd = "2026-03-31";

std::optional<bench::SideBySideOptions> ParseArguments(int argc, char** argv) {
  bench::SideBySideOptions options;
  if (!bench::ForEachSideBySideOption(argc, argv, options)) {
    return std::nullopt;
  }
  return options;
}

// ---- filling ---------------------------------------------------------------------

// The item kinds in turn, with the subject each gets: the kinds that a
// calendar cell shows with a code of its own, but anniversaries, which
// belong to no case.
constexpr bench::FilledItemKind kItemKinds[] = {{"재판기일", "변론기일"},
                                                {"불변기일", "항소기간"},
                                                {"사건진행", "준비서면 제출"},
                                                {"약속일정", "의뢰인 면담"}};

// The register's kinds in turn, each with how it went and to or from whom.
struct EntryKind {
  const char* kind;
  const char* method;
  const char* organ;
  const char* subject;
};
constexpr EntryKind kEntryKinds[] = {
    {"수령", "전자", "서울중앙지방법원", "판결정본"},
    {"발송", "우편", "의뢰인", "진행 보고서"},
    {"제출", "전자", "서울중앙지방법원", "준비서면"},
};

// Entry i (from 1) belongs to case 1 + i % kCases and links that case's
// hearing, which FillCases numbers as the case.
int CaseOfEntry(int entry) {
  return 1 + entry % kCases;
}

void FillEntries(MySqlSession& session) {
  session.Execute("delete from tbl_books");
  session.Execute("delete from tbl_books_suitrst");
  const std::string today = TodayText();
  constexpr int kBatch = 500;
  for (int first = 1; first <= kEntries; first += kBatch) {
    const int last = std::min(first + kBatch - 1, kEntries);
    SqlText entries =
        "insert into tbl_books (books_key, books_date, act_date, kind, kind_doc, method, organ, "
        "subject, content, suit_key, write_date, edit_date) values ";
    SqlText links =
        "insert into tbl_books_suitrst (suitrst_key, books_key, rst_key, rst_kind) values ";
    std::vector<SqlParam> entry_values;
    std::vector<SqlParam> link_values;
    for (int i = first; i <= last; ++i) {
      const EntryKind& kind = kEntryKinds[i % 3];
      const int day = i % kSpanDays;
      entries += i == first ? SqlText("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                            : SqlText(", (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
      links += i == first ? SqlText("(?, ?, ?, ?)") : SqlText(", (?, ?, ?, ?)");
      // The act comes a few days before the office registers it.
      for (const std::string& value :
           {Numbered("B", i), DayText(kFirstDay, day), DayText(kFirstDay, day - i % 4),
            Ko(kind.kind), Ko("송무"), Ko(kind.method), Ko(kind.organ),
            Ko(kind.subject) + " " + std::to_string(i), Ko("등록부 내용 ") + std::to_string(i),
            Numbered("S", CaseOfEntry(i)), today, today})
        entry_values.push_back(SqlParam::Text(value));
      for (const std::string& value :
           {Numbered("L", i), Numbered("B", i), Numbered("J", CaseOfEntry(i)), Ko("재판기일")})
        link_values.push_back(SqlParam::Text(value));
    }
    session.Execute(entries, entry_values);
    session.Execute(links, link_values);
  }
}

// Every filled row, and what was filled.
std::string Fill(MySqlSession& session) {
  const size_t users = session.Query("select distinct userId from tbl_user").rows.size();
  bench::FillCases(session, kCases);
  bench::FillViewStatus(session, kItemKinds, kItems, kCases, kFirstDay, kSpanDays);
  FillEntries(session);
  return std::to_string(kCases) + " cases, " + std::to_string(kItems) + " items for each of " +
         std::to_string(users) + " users and " + std::to_string(kEntries) +
         " register entries with one link each";
}

// ---- measuring -------------------------------------------------------------------

// The reply's fields and result bytes together: both lists answer with the
// request's or the heading's fields and the list as the result.
size_t ReplySize(int port, std::string_view proc, const FieldList& fields) {
  const bench::DsQmxReply reply = bench::DsQmxCall(port, proc, "getDbData", fields);
  return reply.fields + reply.bytes;
}

FieldList CalendarFields() {
  FieldList fields;
  fields.Set("view_date1", std::string(kMonthStart));
  fields.Set("view_date2", std::string(kMonthEnd));
  fields.Set("write_user", std::string(kUser));
  fields.Set("SunView", "True");
  return fields;
}

std::vector<std::string> PrintedKeys() {
  std::vector<std::string> keys;
  for (int i = 1; i <= kPrintedEntries; ++i)
    keys.push_back(Numbered("B", i * (kEntries / kPrintedEntries)));
  return keys;
}

FieldList BooksListFields(const std::vector<std::string>& keys) {
  std::string joined;
  for (const std::string& key : keys) {
    if (!joined.empty()) joined += '%';
    joined += key;
  }
  FieldList fields;
  fields.Set("books_key", joined);
  fields.Set("SortField", "books_date");
  fields.Set("FirmName", Ko("벤치 법률사무소"));
  return fields;
}

// The listed entries as a direct client reads them for printing: each with
// its links, the hearing a link names when it is one of the entry's case,
// and the case, in the order of the printed list.
size_t SqlBooksList(MySqlSession& session, const std::vector<std::string>& keys) {
  SqlText sql =
      "select B.books_key, B.books_date, B.act_date, B.kind, B.kind_doc, B.method, B.organ, "
      "B.subject, B.content, R.suitrst_key, R.rst_kind, J.judg_date, J.judg_kind, A.suit_name, "
      "A.suit_num, A.suit_client, A.suit_other, A.lawyer, A.nomi from tbl_books B "
      "left join tbl_books_suitrst R on R.books_key = B.books_key "
      "left join tbl_judg_fixed J on R.rst_kind = ? and J.judg_key = R.rst_key and "
      "J.suit_key = B.suit_key "
      "left join tbl_suits A on A.suit_key = B.suit_key where B.books_key in (";
  std::vector<SqlParam> params = {SqlParam::Text(Ko("재판기일"))};
  for (const std::string& key : keys) {
    sql += params.size() == 1 ? SqlText("?") : SqlText(", ?");
    params.push_back(SqlParam::Text(key));
  }
  sql += ") order by B.books_date, B.books_key, R.suitrst_key";
  RowCounter counter;
  session.Query(sql, params, counter);
  return counter.rows;
}

std::vector<SideBySide> Measurements(int port, MySqlSession& session) {
  const std::vector<std::string> keys = PrintedKeys();
  return {
      {"_PrCalendar, one month", [=] { return ReplySize(port, "PrCalendar", CalendarFields()); },
       [&] {
         return bench::SqlViewStatusRows(session, kUser, " and A.view_date between ? and ?",
                                         {SqlParam::Text(kMonthStart), SqlParam::Text(kMonthEnd)});
       }},
      {"_PrBooksList, 500 entries",
       [=] { return ReplySize(port, "PrBooksList", BooksListFields(keys)); },
       [&, keys] { return SqlBooksList(session, keys); }},
  };
}

int Run(int argc, char** argv) {
  int exit_code = 0;
  const std::optional<bench::SideBySideOptions> parsed = bench::ParseOrExplain(
      "bench_calendar_register", kUsage, [&] { return ParseArguments(argc, argv); }, exit_code);
  if (!parsed) return exit_code;
  bench::RunSideBySide(*parsed, Fill, Measurements, "fields+bytes");
  return 0;
}

}  // namespace
}  // namespace qmx

int main(int argc, char** argv) {
  return qmx::bench::RunProgram("bench_calendar_register", qmx::Run, argc, argv);
}
