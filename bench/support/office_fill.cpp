/*
 * Fills the office database with made-up cases and view-status entries, and reads those entries
 * back as a direct client would. Rows pass through BatchInsert, which collects values and writes a
 * statement for each full batch, so a filler has to flush what is left at its end. The values are
 * computed from the row's number, with nothing random, so the benchmarks can name a case by its
 * number alone. FillViewStatus refers to cases by key but does not create them; FillCases does
 * that.
 */
#include "office_fill.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/codepage.h"
#include "common/day_number.h"
#include "common/server_settings.h"
#include "office/suit_code.h"
#include "sql/sql_text.h"

namespace qmx::bench {
namespace {

// The widest table, tbl_suits with 22 columns, makes 11000 markers a statement, under MySQL's
// limit of 65535 for a prepared statement. A larger batch has to stay below it.
constexpr size_t kBatchRows = 500;

// Dates spread over five years from 2021-01-01, as "YYYY-MM-DD".
std::string DateOf(int number) {
  using namespace std::chrono;
  // 1826 is the number of days from 2021 to 2025, with one leap year: 0 gives 2021-01-01, 1825
  // gives 2025-12-31 and 1826 starts over. `number` must not be negative, or the date falls before
  // 2021.
  const year_month_day day{sys_days{2021y / January / 1} + days{number % 1826}};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()),
                static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
  return text;
}

// Multi-row inserts of `columns`, `kBatchRows` rows a statement.
class BatchInsert {
 public:
  BatchInsert(MySqlSession& session, SqlFixed table, std::vector<SqlFixed> columns)
      : session_(session), table_(table), columns_(std::move(columns)) {}
  // Pending rows are dropped here, not written, so the owner has to call Flush after its last Add.
  ~BatchInsert() = default;

  void Add(std::vector<SqlParam> row) {
    // Values are kept flat, row after row, and meet their markers by position alone, so a row must
    // bring exactly one value a column in the constructor's order.
    params_.insert(params_.end(), row.begin(), row.end());
    if (++rows_ == kBatchRows) Flush();
  }

  void Flush() {
    // Happens when the number of rows is a multiple of 500, as Add has then just flushed; an
    // insert without rows would not be valid SQL.
    if (rows_ == 0) return;
    SqlText sql = "insert into " + table_ + " (";
    // `marks` stays without its closing parenthesis, which the row loop adds: three columns and
    // two rows give (?, ?, ?), (?, ?, ?).
    SqlText marks = "(";
    for (size_t i = 0; i < columns_.size(); ++i) {
      if (i > 0) {
        sql += ", ";
        marks += ", ";
      }
      sql += columns_[i];
      marks += "?";
    }
    sql += ") values ";
    for (size_t row = 0; row < rows_; ++row) {
      if (row > 0) sql += ", ";
      sql += marks + ")";
    }
    session_.Execute(sql, params_);
    params_.clear();
    rows_ = 0;
  }

 private:
  MySqlSession& session_;
  SqlFixed table_;
  std::vector<SqlFixed> columns_;
  std::vector<SqlParam> params_;
  size_t rows_ = 0;
};

// The order here decides each case's kind, since FillCases picks by case number modulo the list's
// size; for that the list must not be empty.
std::vector<SuitKind> AllKinds() {
  std::vector<SuitKind> kinds;
  for (const char* category : {"민사", "형사", "가사", "행정", "기타"}) {
    for (const std::string& detail : SuitCodes().GetKindDetails(Ko(category))) {
      kinds.push_back({Ko(category), detail, SuitCodes().GetKindCode(Ko(category), detail)});
    }
  }
  return kinds;
}

}  // namespace

MySqlTarget LocalTarget() {
  const ServerSettings settings = LoadServerSettings();
  // getenv gives null for an unset variable, which becomes an empty password below.
  const char* password = std::getenv("QMX_BENCH_MYSQL_PASSWORD");
  std::string host = settings.mysql_host;
  return {host,
          static_cast<unsigned>(settings.mysql_port),
          settings.mysql_socket,
          settings.local_user,
          password ? password : "",
          "dataqmb"};
}

std::string Numbered(std::string_view prefix, int number, int width) {
  char digits[16];
  // The width is a minimum: 123 gives 000123, while 1234567 keeps its seven digits. The buffer
  // holds 15 characters, enough for the widest use here, 13.
  std::snprintf(digits, sizeof digits, "%0*d", width, number);
  return std::string(prefix) + digits;
}

void FillCases(MySqlSession& session, int cases) {
  constexpr SqlFixed kTables[] = {"tbl_suits", "tbl_suit_per", "tbl_person", "tbl_per_work",
                                  "tbl_judg_fixed"};
  // The tables are emptied whole, whoever wrote the rows, so this must only run on a database kept
  // for benchmarks.
  for (SqlFixed table : kTables) session.Execute("delete from " + table);
  const std::vector<SuitKind> kinds = AllKinds();
  const std::string statuses[] = {Ko("진행"), Ko("종결"), Ko("보류")};
  const std::string sides[] = {Ko("의뢰인"), Ko("상대방"), Ko("관계인")};
  // A fixed day, 2021-01-01, so the written rows do not depend on when the benchmark runs.
  const std::string today = DateOf(0);

  BatchInsert suits(
      session, "tbl_suits",
      {"suit_key",         "suit_no",        "suit_name",   "suit_num",   "suit_kind",
       "suit_kind_detail", "suit_kind_code", "suit_client", "suit_other", "suit_status",
       "suim_dt",          "lawyer",         "nomi",        "b_value",    "control_suit",
       "cost_accept",      "memo",           "write_user",  "view_type",  "view_group",
       "write_date",       "edit_date"});
  BatchInsert persons(session, "tbl_person",
                      {"per_key", "per_kind", "per_name", "per_num", "per_addr_1", "per_addr_2",
                       "tax_owner", "valid_per", "write_date", "edit_date"});
  BatchInsert contacts(
      session, "tbl_per_work",
      {"per_key", "work_key", "work_name", "work_phone", "work_mobile", "write_date", "edit_date"});
  BatchInsert parties(session, "tbl_suit_per",
                      {"suit_per_key", "req_per", "req_suit", "delivery_1", "suit_key", "per_key",
                       "work_key", "write_date", "edit_date"});
  BatchInsert hearings(session, "tbl_judg_fixed",
                       {"suit_key", "judg_key", "judg_date", "judg_time", "judg_content",
                        "judg_kind", "write_date", "edit_date"});
  const auto text = [](std::string_view value) { return SqlParam::Text(value); };

  for (int i = 1; i <= cases; ++i) {
    const std::string suit_key = Numbered("S", i);
    const SuitKind& kind = kinds[static_cast<size_t>(i) % kinds.size()];
    const std::vector<std::string> symbols = SuitCodes().GetSymbols(kind.code);
    const std::string symbol = symbols.empty() ? Ko("가합") : symbols.front();
    // Cases 1, 2 and 3 get three, four and two parties; the average is three, so 50000 cases make
    // about 150000 persons.
    const int party_count = 2 + i % 3;
    std::string client_name;
    std::string other_name;
    for (int j = 1; j <= party_count; ++j) {
      const std::string per_key = Numbered("P", i) + "-" + std::to_string(j);
      const std::string work_key = Numbered("W", i) + "-" + std::to_string(j);
      const std::string name = Ko("당사자") + " " + std::to_string(i) + "-" + std::to_string(j);
      // Party 1 is the client and party 2 the opponent, whose names also go into the case row;
      // parties 3 and 4 share the third value. SqlViewStatusRows finds the client by this same
      // text.
      const std::string& side = sides[std::min(j, 3) - 1];
      if (j == 1) client_name = name;
      if (j == 2) other_name = name;
      // With at most four parties, i * 10 + j differs for each person: party 3 of case 12 gets
      // 0000000000123.
      persons.Add({text(per_key), text(Ko("개인")), text(name), text(Numbered("", i * 10 + j, 13)),
                   text(Ko("서울특별시 서초구 ") + std::to_string(i)), text(Ko("101호")),
                   text(name), text("Y"), text(today), text(today)});
      contacts.Add({text(per_key), text(work_key), text(Ko("직장") + std::to_string(j)),
                    text("02-555-" + Numbered("", i % 10000, 4)),
                    text("010-1234-" + Numbered("", i % 10000, 4)), text(today), text(today)});
      parties.Add({text(Numbered("SP", i) + "-" + std::to_string(j)), text(side), text(Ko("원고")),
                   text(Ko("서울 송달주소")), text(suit_key), text(per_key), text(work_key),
                   text(today), text(today)});
    }
    // Every tenth case is the other user's own, hidden from the requesting user.
    const bool hidden = i % 10 == 0;
    // OWN together with the other user's name fails both halves of the case search's visibility
    // condition, so kFillUser sees 45000 of 50000 cases.
    suits.Add({text(suit_key),
               text(Numbered("", i)),
               text(Ko("사건 ") + std::to_string(i)),
               text("2024" + symbol + std::to_string(i)),
               text(kind.category),
               text(kind.detail),
               text(kind.code),
               text(client_name),
               text(other_name),
               text(statuses[i % 3]),
               text(DateOf(i)),
               text(Ko("변호사") + std::to_string(i % 7)),
               text(Ko("직원") + std::to_string(i % 5)),
               text(Ko("서울중앙지방법원")),
               text(Ko("서울중앙지법")),
               SqlParam::Integer(1000000 + i),
               text(Ko("메모 ") + suit_key),
               text(hidden ? kFillOtherUser : kFillUser),
               text(hidden ? "OWN" : "ALL"),
               text(""),
               text(today),
               text(today)});
    // Hearings lie a week apart from case to case. 7 and 1826 share no factor, so 1826 cases in a
    // row hit every day once; case 261 wraps round to 2021-01-02.
    hearings.Add({text(suit_key), text(Numbered("J", i)), text(DateOf(i * 7)), text("1000"),
                  text(Ko("변론기일")), text(Ko("변론")), text(today), text(today)});
  }
  // The batches fill at different rates, so each may still hold up to 499 rows here.
  for (BatchInsert* batch : {&suits, &persons, &contacts, &parties, &hearings}) batch->Flush();
}

std::string DayText(std::string_view first, int days) {
  // Counting in day numbers carries over month ends: 2024-01-31 and 1 give 2024-02-01.
  return FormatDateText(ParseDateText(first) + days);
}

size_t SqlViewStatusRows(MySqlSession& session, std::string_view user, const SqlText& where,
                         std::vector<SqlParam> params) {
  const std::string client = Ko("의뢰인");
  // Values in the order of the markers: the client for the join and again for its subquery, the
  // user, then those of `where`, which stands behind them in the text.
  std::vector<SqlParam> all = {SqlParam::Text(client), SqlParam::Text(client),
                               SqlParam::Text(user)};
  all.insert(all.end(), params.begin(), params.end());
  // Taking the smallest input_od keeps an entry from repeating for each client party of its case,
  // though a null one passes as well. Left joins keep an entry whose case, party or contact is
  // missing.
  return session
      .Query(
          "select A.*, B.suit_num, B.suit_name, B.suit_client, B.lawyer, B.nomi, B.b_value, "
          "B.control_suit, D.work_mobile, D.work_phone from tbl_view_status A "
          "left join tbl_suits B on B.suit_key = A.suit_key "
          "left join tbl_suit_per C on C.suit_key = A.suit_key and C.req_per = ? and "
          "(C.input_od is null or C.input_od = (select min(E.input_od) from tbl_suit_per E "
          "where E.suit_key = A.suit_key and E.req_per = ?)) "
          "left join tbl_per_work D on D.work_key = C.work_key where A.write_user = ?" +
              where + " order by A.view_date desc, A.seq",
          all)
      .rows.size();
}

// The items go into a temporary table first; one statement then copies each
// of them to every user.
void FillViewStatus(MySqlSession& session, std::span<const FilledItemKind> kinds, int items,
                    int cases, std::string_view first_day, int span_days) {
  session.Execute("delete from tbl_view_status");
  session.Execute("delete from tbl_alert_status");
  // A temporary table exists only in its own session, so all the statements here have to go
  // through the same one.
  session.Execute(
      "create temporary table bench_items (view_key varchar(80), view_date varchar(10), "
      "kind varchar(10), subject varchar(40), content text, rela_key varchar(80), "
      "suit_key varchar(80))");
  BatchInsert rows(session, "bench_items",
                   {"view_key", "view_date", "kind", "subject", "content", "rela_key", "suit_key"});
  // The number of kinds, `cases` and `span_days` are divisors and must not be zero. Items count
  // from 0 but cases from 1, hence the added 1: with 500 cases item 499 belongs to S000500 and
  // item 500 to S000001.
  for (int i = 0; i < items; ++i) {
    const FilledItemKind& kind = kinds[static_cast<size_t>(i) % kinds.size()];
    const std::string day = DayText(first_day, i % span_days);
    std::vector<SqlParam> row;
    for (const std::string& value :
         {Numbered("V", i), day, Ko(kind.kind), Ko(kind.subject), Ko("[기] ") + day,
          Numbered("R", i), Numbered("S", 1 + i % cases)})
      row.push_back(SqlParam::Text(value));
    rows.Add(std::move(row));
  }
  // The last partial batch has to be in bench_items before the copy, or its items would reach no
  // user.
  rows.Flush();
  // The cross join pairs every item with every user: 1000 items and 50 users make 50000 rows, and
  // an empty tbl_user makes none.
  session.Execute(
      "insert into tbl_view_status (view_key, view_date, kind, subject, content, rela_key, "
      "suit_key, client_key, write_user, chk) select i.view_key, i.view_date, i.kind, i.subject, "
      "i.content, i.rela_key, i.suit_key, '', u.userId, 'N' from bench_items i cross join "
      "tbl_user u");
  // Dropped so that a later call on the same session can create it again.
  session.Execute("drop temporary table bench_items");
  // Fresh statistics, as a day's work would have left them: right after a
  // million rows the optimizer would still plan for an empty table.
  session.Execute("analyze table tbl_view_status");
}

}  // namespace qmx::bench
