/*
 * Splits a delete request's lines into the case key and the row keys, and deletes the named rows
 * together with their view status. ReadCaseItemKeys prepares the input of DeleteCaseItems.
 * DeleteItemsOfAnyCase ends in the same delete, but first looks the cases up from the rows, as it
 * is given keys alone.
 */
#include "dbserver/ops/proceedings/case_item_keys.h"

#include <string_view>
#include <utility>

#include "common/field_list.h"
#include "dbserver/ops/view_status/view_status_fanout.h"
#include "sql/keyed_deletes.h"
#include "sql/result_columns.h"
#include "sql/search_conditions.h"

namespace qmx {
namespace {

// Only the text before the first '=' is compared: "SUIT_KEY=12" is a case line, while "suit_key"
// without '=' counts as a row key.
bool IsCaseLine(std::string_view line) {
  const size_t equals = line.find('=');
  return equals != std::string_view::npos &&
         EqualsIgnoreAsciiCase(line.substr(0, equals), "suit_key");
}

}  // namespace

CaseItemKeys ReadCaseItemKeys(const OperationRequest& request) {
  CaseItemKeys read{.suit_key = request.Get("suit_key"), .keys = {}};
  for (std::string& line : request.KeyLines()) {
    if (!IsCaseLine(line)) read.keys.push_back(std::move(line));
  }
  return read;
}

void DeleteCaseItems(MySqlSession& session, const CaseItemKeys& items, SqlFixed table,
                     SqlFixed key_column) {
  // Without keys both deletes are skipped; callers still go on to their refresh.
  if (items.keys.empty()) return;
  DeleteListedRows(session, items.keys, table, key_column);
  DeleteViewStatusOfItems(session, items.keys);
}

std::vector<std::string> DeleteItemsOfAnyCase(MySqlSession& session,
                                              std::span<const std::string> keys, SqlFixed table,
                                              SqlFixed key_column) {
  std::vector<std::string> named;
  for (const std::string& key : keys) {
    if (!key.empty()) named.push_back(key);
  }
  if (named.empty()) return {};
  // Read before the delete: afterwards nothing says which cases lost a row.
  const SqlCondition listed = InList(key_column, named);
  const SqlResult cases = session.Query(
      "select distinct suit_key from " + table + " where " + listed.text, listed.params);
  std::vector<std::string> suit_keys;
  for (size_t row = 0; row < cases.rows.size(); ++row) {
    std::string suit_key = ColumnText(cases, row, "suit_key");
    // A row without a case is deleted too, but leaves the caller nothing to refresh.
    if (!suit_key.empty()) suit_keys.push_back(std::move(suit_key));
  }
  // `named` is moved away here, so the query above has to come first.
  DeleteCaseItems(session, {.suit_key = {}, .keys = std::move(named)}, table, key_column);
  return suit_keys;
}

}  // namespace qmx
