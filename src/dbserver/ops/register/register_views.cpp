#include "dbserver/ops/register/register_views.h"

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/codepage.h"
#include "common/field_list.h"
#include "common/packed_lines.h"
#include "common/settings_store.h"
#include "dbserver/ops/register/register_links.h"
#include "dbserver/ops/register/register_search.h"
#include "sql/result_columns.h"
#include "sql/sql_text.h"

namespace qmx {
namespace {

// The case fields that the entry view replies.
constexpr SqlFixed kViewedSuitColumns[] = {"suit_num",   "write_user", "view_type",
                                           "view_group", "suit_key",   "suit_client",
                                           "suit_other", "lawyer",     "nomi"};

// The fields of a deadline and of a hearing that the edit screen gets back.
constexpr std::string_view kDeadlineFields[] = {
    "suit_key", "unch_key", "base_date", "unch_date", "unch_kind", "unch_content", "unch_result"};
constexpr std::string_view kHearingFields[] = {"suit_key",     "judg_key",   "judg_date",
                                               "judg_time",    "judg_kind",  "judg_place",
                                               "judg_content", "judg_result"};

// What the link section carries of each linked proceeding.
enum class LinkDetail { kDateAndSubject, kWithFields };

// One field of rst_data. A stored multi-line text is packed: its line
// breaks would otherwise end the field and start bogus ones.
void SetDataField(FieldList& data, std::string_view name, const std::string& value) {
  const bool multi_line = value.find_first_of("\r\n") != std::string::npos;
  data.Set(name, multi_line ? PackLines(value) : value);
}

bool IsYes(const SqlResult& rows, size_t row, std::string_view column) {
  return ColumnText(rows, row, column) == "Y";
}

FieldList ProgressEntryFields(const SqlResult& rows, size_t row) {
  FieldList data;
  for (std::string_view column :
       {"suit_key", "moti_key", "moti_date", "subject", "content", "outcome"})
    SetDataField(data, column, ColumnText(rows, row, column));
  const bool alram = IsYes(rows, row, "alram");
  data.Set("alram", BooleanText(alram));
  if (alram) {
    for (std::string_view column : {"alram_date", "alram_kind", "alram_start", "alram_end"})
      SetDataField(data, column, ColumnText(rows, row, column));
  }
  const bool msg = IsYes(rows, row, "msg");
  data.Set("msg", BooleanText(msg));
  if (msg) {
    for (std::string_view column : {"msg_time", "msg_text", "msg_take", "msg_send"})
      SetDataField(data, column, ColumnText(rows, row, column));
  }
  data.Set("msg_result", BooleanText(IsYes(rows, row, "msg_result")));
  return data;
}

// The proceeding's fields as the edit screen hands them back to the
// proceedings' add and change.
std::string ProceedingFields(DatedItemKind kind, const SqlResult& rows, size_t row) {
  if (kind == DatedItemKind::kProgressEntry) return ProgressEntryFields(rows, row).Text();
  FieldList data;
  const std::span<const std::string_view> fields =
      kind == DatedItemKind::kDeadline ? std::span<const std::string_view>(kDeadlineFields)
                                       : std::span<const std::string_view>(kHearingFields);
  for (std::string_view column : fields) SetDataField(data, column, ColumnText(rows, row, column));
  return data.Text();
}

// A value into a text field of the table, null for a NULL and cut to the
// field's declared length.
void SetCell(MemoryTable& table, size_t row, size_t field,
             const std::optional<std::string>& value) {
  if (!value) {
    table.SetNull(row, field);
    return;
  }
  const MemoryField& declared = table.Fields()[field];
  const bool limited = declared.type == FieldType::kText && declared.size > 0;
  table.SetText(row, field,
                limited ? Cp949Prefix(*value, static_cast<size_t>(declared.size)) : *value);
}

std::optional<std::string> Value(const SqlResult& rows, size_t row, std::string_view column) {
  const std::optional<size_t> index = rows.ColumnIndex(column);
  if (!index) return std::nullopt;
  return rows.rows[row][*index];
}

// The entry's links as one section. Each link whose proceeding exists shows
// its date and subject (and with kWithFields its fields); the stored
// rst_date, rst_subject and rst_data are never written by the register, so
// only the copy sent carries them.
uint64_t AppendLinkSection(TDBUse& db, const std::string& books_key, LinkDetail detail) {
  const SqlParam key[] = {SqlParam::Text(books_key)};
  db.FillTable("select * from tbl_books_suitrst where books_key = ?", key);
  MemoryTable& table = db.Table();
  const std::optional<size_t> link_key = table.FieldIndex("suitrst_key");
  const std::optional<size_t> rst_date = table.FieldIndex("rst_date");
  const std::optional<size_t> rst_subject = table.FieldIndex("rst_subject");
  const std::optional<size_t> rst_data = table.FieldIndex("rst_data");
  if (!link_key || !rst_date || !rst_subject || !rst_data || table.RowCount() == 0)
    return db.Result().AppendSection(table);

  for (DatedItemKind item : LinkKinds()) {
    const DatedItemFacts& kind = Facts(item);
    // The link rows of this kind joined with their proceedings: one
    // statement per kind, and the database's own comparison of keys.
    const SqlParam params[] = {SqlParam::Text(books_key), SqlParam::Text(Ko(kind.view_kind))};
    const SqlResult linked = db.Session().Query(
        "select S.suitrst_key as link_key, P.* from tbl_books_suitrst S join " + kind.table +
            " P on P." + kind.key + " = S.rst_key where S.books_key = ? and S.rst_kind = ?",
        params);
    std::map<std::string, size_t> by_link;
    for (size_t row = 0; row < linked.rows.size(); ++row)
      by_link.emplace(ColumnText(linked, row, "link_key"), row);
    for (size_t row = 0; row < table.RowCount(); ++row) {
      const auto found = by_link.find(table.GetText(row, *link_key));
      if (found == by_link.end()) continue;
      const size_t source = found->second;
      SetCell(table, row, *rst_date, Value(linked, source, kind.date.view()));
      SetCell(table, row, *rst_subject, Value(linked, source, kind.subject.view()));
      if (detail == LinkDetail::kWithFields)
        SetCell(table, row, *rst_data, ProceedingFields(item, linked, source));
    }
  }
  return db.Result().AppendSection(table);
}

// The sections of _findBooksData with their sizes in the reply.
void WriteBooksData(TDBUse& db, FieldList& reply, const std::string& books_key,
                    const std::string& suit_key) {
  reply.Set("SuitRst",
            std::to_string(AppendLinkSection(db, books_key, LinkDetail::kDateAndSubject)));
  if (suit_key.empty()) return;
  const SqlParam key[] = {SqlParam::Text(suit_key)};
  reply.Set("Suits", std::to_string(
                         db.AppendQuerySection("select * from tbl_suits where suit_key = ?", key)));
}

std::string FirstRowText(const MemoryTable& table, std::string_view column) {
  const std::optional<size_t> field = table.FieldIndex(column);
  return field ? table.GetText(0, *field) : std::string();
}

}  // namespace

// There is no visibility filter on the register: every user sees every entry.
void FindBooks(TDBUse& db, const OperationRequest& request) {
  const SqlCondition where = BooksSearchCondition(request);
  SqlText sql = "select * from tbl_books";
  if (!where.text.empty()) sql += " where " + where.text;
  db.FillTable(sql + " order by books_date desc", where.params);
  const bool found = db.Table().RowCount() > 0;
  const std::string books_key = found ? FirstRowText(db.Table(), "books_key") : std::string();
  const std::string suit_key = found ? FirstRowText(db.Table(), "suit_key") : std::string();
  FieldList reply;
  reply.Set("Books", std::to_string(db.Result().AppendSection(db.Table())));
  if (found) {
    reply.Set("books_key", books_key);
    reply.Set("suit_key", suit_key);
    WriteBooksData(db, reply, books_key, suit_key);
  }
  db.Answer(reply.Text());
}

void FindBooksData(TDBUse& db, const OperationRequest& request) {
  FieldList reply;
  WriteBooksData(db, reply, request.Get("books_key"), request.Get("suit_key"));
  db.Answer(reply.Text());
}

// A missing case is no error: its fields are left out of the reply.
void ViewBooksData(TDBUse& db, const OperationRequest& request) {
  FieldList reply;
  const std::string suit_key = request.Get("suit_key");
  if (!suit_key.empty()) {
    const SqlParam key[] = {SqlParam::Text(suit_key)};
    const SqlResult suit = db.Session().Query("select * from tbl_suits where suit_key = ?", key);
    if (!suit.rows.empty()) WriteColumns(reply, suit, 0, kViewedSuitColumns);
  }
  AppendLinkSection(db, request.Get("books_key"), LinkDetail::kWithFields);
  db.Answer(reply.Text());
}

void FindSuitBookRst(TDBUse& db, const OperationRequest& request) {
  const SqlCondition where = SuitPickCondition(request);
  db.AppendQuerySection("select * from tbl_suits where " + where.text, where.params);
  db.Answer();
}

}  // namespace qmx
