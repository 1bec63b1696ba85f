#include "dbserver/ops/cases/suit_print_list.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "common/codepage.h"
#include "common/day_number.h"
#include "common/field_list.h"
#include "common/number_format.h"
#include "common/wire_codec.h"
#include "dbserver/ops/shared/print_list.h"
#include "sql/result_columns.h"
#include "sql/search_conditions.h"
#include "sql/sql_text.h"

namespace qmx {
namespace {

constexpr PrintColumn kPrintColumns[] = {
    {"suit_no", 50},  {"suit_name", 100},   {"suit_num", 100},         {"cham", 50},
    {"b_value", 50},  {"suit_kind", 40},    {"cost_accept", 20},       {"butax", 20},
    {"sumprice", 20}, {"suim_dt", 10},      {"fixed_date", kLongText}, {"memo", kLongText},
    {"cl_name", 130}, {"cl_num", 14},       {"cl_addr", 200},          {"cl_owner", 50},
    {"cl_phone", 50}, {"suit_client", 100}, {"suit_other", 100},       {"ot_name", 130},
    {"ot_num", 14},   {"ot_addr", 200},     {"ot_owner", 50},          {"ot_phone", 50},
};

constexpr size_t kColumnCount = std::size(kPrintColumns);

// The index of a column of the list; a name that is none fails to compile.
consteval size_t Col(std::string_view name) {
  for (size_t i = 0; i < kColumnCount; ++i) {
    if (kPrintColumns[i].name == name) return i;
  }
  throw "no column of the printed case list";
}

// The columns that one side of the case fills.
struct SideColumns {
  std::string_view side;         // UTF-8
  std::string_view case_column;  // the case's own text for the side
  size_t case_field;
  size_t name;
  size_t number;
  size_t address;
  size_t owner;
  size_t phone;
};

constexpr SideColumns kSides[] = {
    {"의뢰인", "suit_client", Col("suit_client"), Col("cl_name"), Col("cl_num"), Col("cl_addr"),
     Col("cl_owner"), Col("cl_phone")},
    {"상대방", "suit_other", Col("suit_other"), Col("ot_name"), Col("ot_num"), Col("ot_addr"),
     Col("ot_owner"), Col("ot_phone")},
};

// Each selected case with its parties (B), their persons (C) and every
// contact of those persons (D).
constexpr SqlFixed kJoinedRows =
    "select A.suit_key, A.suit_no, A.suit_name, A.suit_num, A.cham, A.b_value, A.control_suit, "
    "A.suit_kind, A.suit_kind_detail, A.cost_accept, A.suim_dt, A.unch_date, A.judg_date, "
    "A.memo, A.suit_client, A.suit_other, B.req_per, C.per_name, C.branch_name, C.per_addr_1, "
    "C.per_addr_2, C.tax_num, C.per_num, C.tax_owner, D.home_phone, D.work_phone, D.work_mobile "
    "from tbl_suits A left join tbl_suit_per B on B.suit_key = A.suit_key "
    "left join tbl_person C on C.per_key = B.per_key "
    "left join tbl_per_work D on D.per_key = B.per_key where ";

// A party of one side (bound twice) that comes first on that side: the
// lowest position, or any without one. It is joined with the contact chosen
// for the case; a party without a chosen contact, person or contact row
// takes any.
constexpr SqlFixed kFirstOfSide =
    "(B.req_per = ? and (B.input_od = (select min(E.input_od) from tbl_suit_per E "
    "where E.suit_key = A.suit_key and E.req_per = ?) or B.input_od is null) and "
    "(B.work_key = D.work_key or B.work_key is null or B.work_key = '' or C.per_key is null "
    "or D.work_key is null))";

constexpr SqlFixed kWithoutParties =
    "not exists (select 1 from tbl_suit_per F where F.suit_key = A.suit_key)";

// One joined row; NULL reads as the empty text.
class JoinedRow {
 public:
  JoinedRow(const SqlResult& result, size_t row) : result_(result), row_(row) {}
  std::string Text(std::string_view column) const { return ColumnText(result_, row_, column); }

 private:
  const SqlResult& result_;
  size_t row_;
};

SqlResult QueryJoinedRows(MySqlSession& session, std::span<const std::string> suit_keys) {
  SqlCondition where = InList("A.suit_key", suit_keys);
  SqlCondition parties{"(", {}};
  for (const SideColumns& side : kSides) {
    parties.text += kFirstOfSide + " or ";
    parties.params.push_back(SqlParam::Text(Ko(side.side)));
    parties.params.push_back(SqlParam::Text(Ko(side.side)));
  }
  parties.text += kWithoutParties + ")";
  where.And(parties);
  return session.Query(kJoinedRows + where.text + " order by A.suit_key, B.input_od", where.params);
}

// `text` without any occurrence of `word`, matched on whole characters.
std::string WithoutWord(std::string_view text, std::string_view word) {
  std::string rest;
  while (!text.empty()) {
    if (text.starts_with(word)) {
      text.remove_prefix(word.size());
      continue;
    }
    const std::string_view character = Cp949Prefix(text, 1);
    rest += character;
    text.remove_prefix(character.size());
  }
  return rest;
}

// The category, except that for the category "other" the list shows the
// sub-kind without its "case" suffix.
std::string KindText(const JoinedRow& row) {
  static const std::string other = Ko("기타");
  static const std::string suffix = Ko("사건");
  const std::string kind = row.Text("suit_kind");
  return kind == other ? WithoutWord(row.Text("suit_kind_detail"), suffix) : kind;
}

// The next deadline, else the next hearing, with what kind of date it is;
// dates before today are past and do not count.
std::string FixedDate(const JoinedRow& row, const std::string& today) {
  const std::string deadline = row.Text("unch_date");
  if (deadline >= today) return deadline + "\r" + Ko("불변기일");
  const std::string hearing = row.Text("judg_date");
  if (hearing >= today) return hearing + "\r" + Ko("재판기일");
  return {};
}

PrintRow CaseRow(const JoinedRow& row, const std::string& today) {
  PrintRow out(kPrintColumns);
  out.Set(Col("suit_no"), row.Text("suit_no"));
  out.Set(Col("suit_name"), row.Text("suit_name"));
  out.Set(Col("suit_num"), row.Text("suit_num"));
  out.Set(Col("cham"), row.Text("cham"));
  out.Set(Col("memo"), row.Text("memo"));
  const std::string court = row.Text("b_value");
  out.Set(Col("b_value"), court.empty() ? row.Text("control_suit") : court);
  out.Set(Col("suit_kind"), KindText(row));
  // Whole currency units: the tax is a tenth of the fee and the total the
  // fee with it, each cut to tens. Integer arithmetic keeps exact products
  // from landing a unit short.
  const int64_t fee = AmountValue(row.Text("cost_accept"));
  out.Set(Col("cost_accept"), FormatCount(fee));
  out.Set(Col("butax"), FormatAmount(static_cast<double>(fee / 100 * 10)));
  out.Set(Col("sumprice"), FormatAmount(static_cast<double>(fee * 11 / 100 * 10)));
  std::string taken = row.Text("suim_dt");
  std::replace(taken.begin(), taken.end(), '-', '.');
  out.Set(Col("suim_dt"), taken);
  out.Set(Col("fixed_date"), FixedDate(row, today));
  return out;
}

// A person's name with its branch, its address in one line, its number (the
// tax number when it has one) and the phones of the contact.
void SetParty(PrintRow& out, const JoinedRow& row, const SideColumns& side) {
  out.Set(side.case_field, row.Text(side.case_column));
  // The record writes store an empty text for a field left empty, so empty
  // counts as absent here, as NULL does.
  std::string name = row.Text("per_name");
  if (const std::string branch = row.Text("branch_name"); !branch.empty()) name += " " + branch;
  out.Set(side.name, name);
  std::string address = row.Text("per_addr_1");
  if (const std::string second = row.Text("per_addr_2"); !second.empty()) address += " " + second;
  out.Set(side.address, Trim(address));
  const std::string tax_number = row.Text("tax_num");
  out.Set(side.number, tax_number.empty() ? row.Text("per_num") : tax_number);
  out.Set(side.owner, row.Text("tax_owner"));
  std::string phones;
  for (std::string_view column : {"home_phone", "work_phone", "work_mobile"}) {
    const std::string phone = row.Text(column);
    if (phone.empty()) continue;
    if (!phones.empty()) phones += ",";
    phones += phone;
  }
  out.Set(side.phone, phones);
}

// One list row per case, in the order of the joined rows; every party row of
// the case fills its side, a later one over an earlier one.
std::vector<PrintRow> ListRows(const SqlResult& joined) {
  const std::string today = TodayText();
  const std::string side_texts[] = {Ko(kSides[0].side), Ko(kSides[1].side)};
  std::vector<PrintRow> rows;
  std::string previous_key;
  for (size_t index = 0; index < joined.rows.size(); ++index) {
    const JoinedRow row(joined, index);
    const std::string key = row.Text("suit_key");
    if (rows.empty() || key != previous_key) {
      rows.push_back(CaseRow(row, today));
      previous_key = key;
    }
    const std::string side = row.Text("req_per");
    for (size_t i = 0; i < std::size(kSides); ++i) {
      if (side == side_texts[i]) SetParty(rows.back(), row, kSides[i]);
    }
  }
  return rows;
}

}  // namespace

void FillSuitPrintList(MySqlSession& session, MemoryTable& table,
                       std::span<const std::string> suit_keys, std::string_view sort_field,
                       bool descending) {
  const PrintOrder order = ReadPrintOrder(kPrintColumns, sort_field, descending);
  if (suit_keys.empty()) throw std::invalid_argument("no case to print");
  std::vector<PrintRow> rows = ListRows(QueryJoinedRows(session, suit_keys));
  SortPrintRows(rows, order);
  FillPrintTable(table, kPrintColumns, rows);
}

}  // namespace qmx
