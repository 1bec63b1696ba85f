/*
 * Turns a field list into the insert, update and delete statements of one kind of dated item,
 * taking table, key, date and column names from that kind's facts. Adding and changing keep a
 * fixed order: build the announcement, write the row, refresh the summary, store the view status.
 * Deleting removes rows and their view status by the same keys and refreshes afterwards. A null
 * function pointer in the facts switches off the summary or the announcement step for that kind.
 */
#include "dbserver/ops/dated_items/dated_items.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "common/day_number.h"
#include "common/packed_lines.h"
#include "common/settings_store.h"
#include "dbserver/ops/view_status/view_status_fanout.h"
#include "sql/dated_insert.h"
#include "sql/keyed_deletes.h"
#include "sql/result_columns.h"
#include "sql/search_conditions.h"

namespace qmx {
namespace {

// A kind without a date column has an empty name here; both writers must then leave the column
// out, or the SQL would contain a nameless column.
bool HasDate(const DatedItemFacts& facts) {
  return !facts.date.view().empty();
}

// `lines` matters only for kLines columns: it decides whether the packed value is unpacked before
// it is stored or stored as it came.
SqlParam ColumnValue(const FieldList& fields, const ItemColumn& column, EditedLines lines) {
  std::string value = fields.Get(column.name.view());
  switch (column.stored_as) {
    case StoredAs::kYesNo:
      return SqlParam::YesNo(ParseBooleanText(value));
    case StoredAs::kLines:
      return SqlParam::Text(lines == EditedLines::kUnpacked ? UnpackLines(value) : value);
    case StoredAs::kText:
      break;
  }
  return SqlParam::Text(std::move(value));
}

// Made before anything is written: a reminder refused for its size writes
// nothing.
std::optional<ViewStatusBatch> Announcement(const FieldList& fields, const DatedItemFacts& facts) {
  // An empty optional means the kind is not announced, so the writers skip the view status
  // altogether.
  if (facts.announcement == nullptr) return std::nullopt;
  return facts.announcement(fields, facts);
}

void RefreshSummary(MySqlSession& session, const DatedItemFacts& facts,
                    const std::string& suit_key) {
  if (facts.refresh_summary != nullptr) facts.refresh_summary(session, suit_key);
}

// A "suit_key=..." line of a delete names the case, not a row.
bool IsCaseLine(std::string_view line) {
  const size_t equals = line.find('=');
  return equals != std::string_view::npos &&
         EqualsIgnoreAsciiCase(line.substr(0, equals), "suit_key");
}

// Key lines "k1", "suit_key=c1", "k2" give the keys k1 and k2. With kKeyField the result is the
// single value of the key field.
std::vector<std::string> DeletedKeys(const DatedItemFacts& facts, const OperationRequest& request) {
  if (facts.delete_keys == DeleteKeys::kKeyField) return {request.Get(facts.key.view())};
  std::vector<std::string> keys;
  for (std::string& line : request.KeyLines()) {
    if (!IsCaseLine(line)) keys.push_back(std::move(line));
  }
  return keys;
}

// The rows and, for an announced kind, their view status and alerts.
void DeleteRows(MySqlSession& session, const DatedItemFacts& facts,
                std::span<const std::string> keys) {
  if (keys.empty()) return;
  DeleteListedRows(session, keys, facts.table, facts.key);
  // View status is found by the item's own key, so the same list serves both deletes.
  if (facts.announcement != nullptr) DeleteViewStatusOfItems(session, keys);
}

}  // namespace

void WriteNewItem(MySqlSession& session, DatedItemKind kind, const FieldList& fields) {
  const DatedItemFacts& facts = Facts(kind);
  const std::optional<ViewStatusBatch> announcement = Announcement(fields, facts);
  const std::string suit_key = fields.Get("suit_key");

  DatedInsert row;
  // Only kinds that belong to a case get the suit_key column; the value is read for every kind
  // because the refresh below takes it too.
  if (facts.scope == ItemScope::kOfCase) row.Add("suit_key", SqlParam::Text(suit_key));
  row.Add(facts.key, SqlParam::Text(fields.Get(facts.key.view())));
  if (HasDate(facts)) row.Add(facts.date, SqlParam::Text(fields.Get(facts.date.view())));
  for (const ItemColumn& column : facts.columns)
    row.Add(column.name, ColumnValue(fields, column, EditedLines::kUnpacked));
  row.Execute(session, facts.table);
  RefreshSummary(session, facts, suit_key);
  if (announcement) AddViewStatus(session, *announcement);
}

void WriteItemChange(MySqlSession& session, DatedItemKind kind, const FieldList& fields) {
  const DatedItemFacts& facts = Facts(kind);
  const std::optional<ViewStatusBatch> announcement = Announcement(fields, facts);
  const std::string key = fields.Get(facts.key.view());

  // Each piece ends in a comma because edit_date closes the list: columns a and b give "a = ?, b =
  // ?, edit_date = ? where key = ?". Parameters must be pushed in that same order, with the key
  // last.
  SqlText assignments;
  std::vector<SqlParam> params;
  if (HasDate(facts)) {
    assignments += facts.date + " = ?, ";
    params.push_back(SqlParam::Text(fields.Get(facts.date.view())));
  }
  for (const ItemColumn& column : facts.columns) {
    assignments += column.name + " = ?, ";
    params.push_back(ColumnValue(fields, column, facts.edited_lines));
  }
  params.push_back(SqlParam::Text(TodayText()));
  params.push_back(SqlParam::Text(key));
  session.Execute(
      "update " + facts.table + " set " + assignments + "edit_date = ? where " + facts.key + " = ?",
      params);
  RefreshSummary(session, facts, fields.Get("suit_key"));
  // The old view status goes first: the new batch carries the same item key, so deleting
  // afterwards would remove it as well.
  if (announcement) {
    const std::string replaced[] = {key};
    DeleteViewStatusOfItems(session, replaced);
    AddViewStatus(session, *announcement);
  }
}

void DeleteItems(MySqlSession& session, DatedItemKind kind, const OperationRequest& request) {
  const DatedItemFacts& facts = Facts(kind);
  DeleteRows(session, facts, DeletedKeys(facts, request));
  // Runs even when no key was listed, since DeleteRows then merely returns early.
  RefreshSummary(session, facts, request.Get("suit_key"));
}

void DeleteItemsOfAnyCase(MySqlSession& session, DatedItemKind kind,
                          std::span<const std::string> keys) {
  const DatedItemFacts& facts = Facts(kind);
  std::vector<std::string> named;
  for (const std::string& key : keys) {
    if (!key.empty()) named.push_back(key);
  }
  if (named.empty()) return;
  // Read before the delete: afterwards nothing says which cases lost a row.
  const SqlCondition listed = InList(facts.key, named);
  const SqlResult cases = session.Query(
      "select distinct suit_key from " + facts.table + " where " + listed.text, listed.params);
  DeleteRows(session, facts, named);
  // The query is distinct, so a case that lost three rows is refreshed once. Rows with no case
  // have no summary to refresh.
  for (size_t row = 0; row < cases.rows.size(); ++row) {
    const std::string suit_key = ColumnText(cases, row, "suit_key");
    if (!suit_key.empty()) RefreshSummary(session, facts, suit_key);
  }
}

}  // namespace qmx
