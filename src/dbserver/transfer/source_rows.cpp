/*
 * Reads a source table with one select and keeps every value as text in memory, so that rows can
 * then be addressed by position and column name without going back to the store.
 */
#include "dbserver/transfer/source_rows.h"

#include <stdexcept>

#include "common/field_list.h"

namespace qmx {

const std::string& SourceRow::operator[](std::string_view column) const {
  return rows_.Value(index_, column);
}

SourceRows::SourceRows(IsamStore& store, SqlFixed table, std::span<const SqlFixed> columns) {
  SqlText list;
  for (const SqlFixed& column : columns) {
    if (!list.empty()) list += ", ";
    list += column;
    names_.emplace_back(column.view());
  }
  // rowid: the order in which the rows were written.
  const SqlResult result = store.Query("select " + list + " from " + table + " order by rowid");
  values_.reserve(result.rows.size());
  for (const auto& row : result.rows) {
    std::vector<std::string>& texts = values_.emplace_back();
    texts.reserve(row.size());
    // Null and empty text become the same here; no caller can tell them apart afterwards.
    for (const auto& value : row) texts.push_back(value.value_or(""));
  }
}

const std::string& SourceRows::Value(size_t row, std::string_view column) const {
  // The position in names_ is also the position in each row, as both follow the select list.
  for (size_t i = 0; i < names_.size(); ++i) {
    if (EqualsIgnoreAsciiCase(names_[i], column)) return values_.at(row)[i];
  }
  throw std::out_of_range("the column " + std::string(column) + " was not read");
}

}  // namespace qmx
