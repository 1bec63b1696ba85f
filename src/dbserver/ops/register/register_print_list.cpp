#include "dbserver/ops/register/register_print_list.h"

#include <cstdio>
#include <optional>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

#include "common/codepage.h"
#include "common/day_number.h"
#include "common/field_list.h"
#include "dbserver/ops/register/register_links.h"
#include "dbserver/ops/shared/print_list.h"
#include "sql/result_columns.h"
#include "sql/search_conditions.h"
#include "sql/sql_text.h"

namespace qmx {
namespace {

constexpr PrintColumn kPrintColumns[] = {
    {"books_date", 10}, {"act_date", 10},     {"kind", 10},        {"kind_doc", 10},
    {"method", 10},     {"organ", 50},        {"subject", 50},     {"content", kLongText},
    {"rst_kind", 20},   {"rst_date", 10},     {"rst_subject", 50}, {"suit_name", 100},
    {"suit_num", 100},  {"suit_client", 100}, {"suit_other", 100}, {"lawyer", 50},
    {"nomi", 50},
};

constexpr size_t kColumnCount = std::size(kPrintColumns);

// The index of a column of the list; a name that is none fails to compile.
consteval size_t Col(std::string_view name) {
  for (size_t i = 0; i < kColumnCount; ++i) {
    if (kPrintColumns[i].name == name) return i;
  }
  throw "no column of the printed register list";
}

// A value of the joined rows and the column of the list it goes to.
struct CopiedColumn {
  std::string_view name;
  size_t column;
};

// The entry's values printed as stored.
constexpr CopiedColumn kStoredColumns[] = {
    {"kind", Col("kind")},         {"kind_doc", Col("kind_doc")}, {"method", Col("method")},
    {"organ", Col("organ")},       {"subject", Col("subject")},   {"content", Col("content")},
    {"rst_kind", Col("rst_kind")},
};

// The case columns printed for a linked proceeding.
constexpr CopiedColumn kCaseColumns[] = {
    {"suit_name", Col("suit_name")},     {"suit_num", Col("suit_num")},
    {"suit_client", Col("suit_client")}, {"suit_other", Col("suit_other")},
    {"lawyer", Col("lawyer")},           {"nomi", Col("nomi")},
};

// Each entry with each of its links (an entry without links once) and its
// case. A link that names a kind of proceeding brings the one it names when
// it belongs to the entry's case (linked_key, linked_date, linked_subject),
// and otherwise whether the case has any of that kind (any_of_kind). Every
// join and look-up is guarded by the link's kind, so that a row probes the
// one table of its kind, not all of them. Keys are unique in every joined
// table, so no row multiplies.
SqlCondition JoinedRows(const SqlCondition& listed) {
  SqlText linked_key, linked_date, linked_subject, any_of_kind, joins;
  std::vector<SqlParam> kind_in_select, kind_in_joins;
  const std::span<const DatedItemKind> kinds = LinkKinds();
  for (size_t i = 0; i < kinds.size(); ++i) {
    const DatedItemFacts& kind = Facts(kinds[i]);
    const SqlText alias = QuoteIdentifier("P" + std::to_string(i));
    const SqlText separator = i == 0 ? SqlText() : SqlText(", ");
    linked_key += separator + alias + "." + kind.key;
    linked_date += separator + alias + "." + kind.date;
    linked_subject += separator + alias + "." + kind.subject;
    any_of_kind += SqlText(" when ? then exists (select 1 from ") + kind.table +
                   " X where X.suit_key = A.suit_key)";
    joins += SqlText(" left join ") + kind.table + " " + alias + " on R.rst_kind = ? and " + alias +
             "." + kind.key + " = R.rst_key and " + alias + ".suit_key = A.suit_key";
    const SqlParam name = SqlParam::Text(Ko(kind.view_kind));
    kind_in_select.push_back(name);
    kind_in_joins.push_back(name);
  }
  SqlCondition rows;
  rows.text = SqlText(
                  "select B.books_date, B.act_date, B.kind, B.kind_doc, B.method, B.organ, "
                  "B.subject, B.content, R.rst_kind, A.suit_key as case_key, A.suit_name, "
                  "A.suit_num, A.suit_client, A.suit_other, A.lawyer, A.nomi, coalesce(") +
              linked_key + ") as linked_key, coalesce(" + linked_date +
              ") as linked_date, coalesce(" + linked_subject + ") as linked_subject, " +
              "case when coalesce(" + linked_key + ") is null then case R.rst_kind" + any_of_kind +
              " end end as any_of_kind " +
              "from tbl_books B left join tbl_books_suitrst R on R.books_key = B.books_key " +
              "left join tbl_suits A on A.suit_key = B.suit_key" + joins + " where " + listed.text +
              " order by B.books_key, R.suitrst_key";
  rows.params = std::move(kind_in_select);
  rows.params.insert(rows.params.end(), kind_in_joins.begin(), kind_in_joins.end());
  rows.params.insert(rows.params.end(), listed.params.begin(), listed.params.end());
  return rows;
}

// "MM.DD" of a text that reads as a date; any other text as it is.
std::string MonthDay(const std::string& text) {
  const std::optional<int32_t> day = ReadDate(text);
  if (!day) return text;
  const CivilDate date = CivilFromDayNumber(*day);
  char printed[8];
  std::snprintf(printed, sizeof printed, "%02d.%02d", date.month, date.day);
  return printed;
}

// "YY.MM.DD" of a text that reads as a date; any other text as it is.
std::string ShortDate(const std::string& text) {
  const std::optional<int32_t> day = ReadDate(text);
  if (!day) return text;
  const CivilDate date = CivilFromDayNumber(*day);
  char printed[12];
  std::snprintf(printed, sizeof printed, "%02d.%02d.%02d", date.year % 100, date.month, date.day);
  return printed;
}

class JoinedRow {
 public:
  JoinedRow(const SqlResult& result, size_t row) : result_(result), row_(row) {}
  std::string Text(std::string_view column) const { return ColumnText(result_, row_, column); }
  bool Present(std::string_view column) const {
    const std::optional<size_t> index = result_.ColumnIndex(column);
    return index && result_.rows[row_][*index].has_value();
  }

 private:
  const SqlResult& result_;
  size_t row_;
};

// The case and the proceeding of a link: from the linked proceeding when the
// entry's case has it, or the case alone when the case has no proceeding of
// that kind; nothing when the case has others of that kind but not this one.
void SetLinked(PrintRow& out, const JoinedRow& row) {
  if (!row.Present("case_key")) return;
  const bool linked = row.Present("linked_key");
  if (!linked && row.Text("any_of_kind") != "0") return;
  for (const CopiedColumn& copied : kCaseColumns) out.Set(copied.column, row.Text(copied.name));
  if (!linked) return;
  out.Set(Col("rst_subject"), row.Text("linked_subject"));
  out.Set(Col("rst_date"), ShortDate(row.Text("linked_date")));
}

PrintRow ListRow(const JoinedRow& row) {
  PrintRow out(kPrintColumns);
  out.Set(Col("books_date"), MonthDay(row.Text("books_date")));
  out.Set(Col("act_date"), MonthDay(row.Text("act_date")));
  for (const CopiedColumn& copied : kStoredColumns) out.Set(copied.column, row.Text(copied.name));
  if (FindLinkKind(row.Text("rst_kind")) != nullptr) SetLinked(out, row);
  return out;
}

}  // namespace

void FillBooksPrintList(MySqlSession& session, MemoryTable& table,
                        std::span<const std::string> books_keys, std::string_view sort_field,
                        bool descending) {
  const PrintOrder order = ReadPrintOrder(kPrintColumns, sort_field, descending);
  if (books_keys.empty()) throw std::invalid_argument("no register entry to print");
  const SqlCondition listed = InList("B.books_key", books_keys);
  const SqlCondition statement = JoinedRows(listed);
  const SqlResult joined = session.Query(statement.text, statement.params);
  std::vector<PrintRow> rows;
  rows.reserve(joined.rows.size());
  for (size_t index = 0; index < joined.rows.size(); ++index)
    rows.push_back(ListRow(JoinedRow(joined, index)));
  SortPrintRows(rows, order);
  FillPrintTable(table, kPrintColumns, rows);
}

void PrBooksList(TDBUse& db, const OperationRequest& request) {
  FillBooksPrintList(db.Session(), db.Table(), request.ListEntries("books_key"),
                     request.Get("SortField"), request.Get("SortOption") == "DESC");
  db.Result().AppendSection(db.Table());
  FieldList reply;
  reply.Set("FirmName", request.Get("FirmName"));
  db.Answer(reply.Text());
}

}  // namespace qmx
