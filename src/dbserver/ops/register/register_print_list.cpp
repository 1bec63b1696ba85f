#include "dbserver/ops/register/register_print_list.h"

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <vector>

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

// Each entry with each of its links (an entry without links once), its case,
// and for each kind of proceeding: the linked one when it belongs to that
// case, and whether the case has any of that kind. Keys are unique in every
// joined table, so no row multiplies.
constexpr SqlFixed kJoinedRows =
    "select B.books_date, B.act_date, B.kind, B.kind_doc, B.method, B.organ, B.subject, "
    "B.content, R.rst_kind, A.suit_key as case_key, A.suit_name, A.suit_num, A.suit_client, "
    "A.suit_other, A.lawyer, A.nomi, "
    "U.unch_key as linked_unch, U.unch_date as date_unch, U.unch_kind as subject_unch, "
    "exists (select 1 from tbl_unch_fixed U2 where U2.suit_key = A.suit_key) as any_unch, "
    "J.judg_key as linked_judg, J.judg_date as date_judg, J.judg_kind as subject_judg, "
    "exists (select 1 from tbl_judg_fixed J2 where J2.suit_key = A.suit_key) as any_judg, "
    "M.moti_key as linked_moti, M.moti_date as date_moti, M.subject as subject_moti, "
    "exists (select 1 from tbl_motion_suit M2 where M2.suit_key = A.suit_key) as any_moti "
    "from tbl_books B left join tbl_books_suitrst R on R.books_key = B.books_key "
    "left join tbl_suits A on A.suit_key = B.suit_key "
    "left join tbl_unch_fixed U on U.unch_key = R.rst_key and U.suit_key = A.suit_key "
    "left join tbl_judg_fixed J on J.judg_key = R.rst_key and J.suit_key = A.suit_key "
    "left join tbl_motion_suit M on M.moti_key = R.rst_key and M.suit_key = A.suit_key "
    "where ";

// The joined columns of each kind of proceeding.
struct KindColumns {
  ProceedingKind kind;
  std::string_view linked;
  std::string_view date;
  std::string_view subject;
  std::string_view any;
};

constexpr KindColumns kKindColumns[] = {
    {ProceedingKind::kDeadline, "linked_unch", "date_unch", "subject_unch", "any_unch"},
    {ProceedingKind::kHearing, "linked_judg", "date_judg", "subject_judg", "any_judg"},
    {ProceedingKind::kProgressEntry, "linked_moti", "date_moti", "subject_moti", "any_moti"},
};

const KindColumns& ColumnsOf(ProceedingKind kind) {
  for (const KindColumns& columns : kKindColumns) {
    if (columns.kind == kind) return columns;
  }
  throw std::logic_error("a kind of proceeding without joined columns");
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
void SetLinked(PrintRow& out, const JoinedRow& row, const LinkKind& kind) {
  if (!row.Present("case_key")) return;
  const KindColumns& columns = ColumnsOf(kind.kind);
  const bool linked = row.Present(columns.linked);
  if (!linked && row.Text(columns.any) != "0") return;
  for (const CopiedColumn& copied : kCaseColumns) out.Set(copied.column, row.Text(copied.name));
  if (!linked) return;
  out.Set(Col("rst_subject"), row.Text(columns.subject));
  out.Set(Col("rst_date"), ShortDate(row.Text(columns.date)));
}

PrintRow ListRow(const JoinedRow& row) {
  PrintRow out(kPrintColumns);
  out.Set(Col("books_date"), MonthDay(row.Text("books_date")));
  out.Set(Col("act_date"), MonthDay(row.Text("act_date")));
  for (const CopiedColumn& copied : kStoredColumns) out.Set(copied.column, row.Text(copied.name));
  if (const LinkKind* kind = FindLinkKind(row.Text("rst_kind"))) SetLinked(out, row, *kind);
  return out;
}

}  // namespace

void FillBooksPrintList(MySqlSession& session, MemoryTable& table,
                        std::span<const std::string> books_keys, std::string_view sort_field,
                        bool descending) {
  const PrintOrder order = ReadPrintOrder(kPrintColumns, sort_field, descending);
  if (books_keys.empty()) throw std::invalid_argument("no register entry to print");
  const SqlCondition listed = InList("B.books_key", books_keys);
  const SqlResult joined = session.Query(
      kJoinedRows + listed.text + " order by B.books_key, R.suitrst_key", listed.params);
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
