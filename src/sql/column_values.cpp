/*
 * Collects column names and values in two parallel lists and builds an insert or update statement
 * from them. The n-th "?" in the text takes the n-th value, so both lists must grow together, as
 * they do in Add.
 */
#include "sql/column_values.h"

#include <utility>

namespace qmx {

void ColumnValues::Add(SqlFixed column, SqlParam value) {
  columns_.push_back(column);
  values_.push_back(std::move(value));
}

void ColumnValues::AddFields(const FieldList& request, std::span<const SqlFixed> fields) {
  for (SqlFixed field : fields) Add(field, SqlParam::Text(request.Get(field.view())));
}

void ColumnValues::Insert(MySqlSession& session, SqlFixed table) const {
  SqlText names;
  SqlText marks;
  for (SqlFixed column : columns_) {
    if (!names.empty()) {
      names += ", ";
      marks += ", ";
    }
    names += column;
    marks += "?";
  }
  session.Execute("insert into " + table + " (" + names + ") values (" + marks + ")", values_);
}

void ColumnValues::Update(MySqlSession& session, SqlFixed table, SqlFixed key_column,
                          std::string_view key) const {
  if (columns_.empty()) return;  // nothing to set
  SqlText sets;
  for (SqlFixed column : columns_) {
    if (!sets.empty()) sets += ", ";
    sets += column + " = ?";
  }
  // Works on a copy because the key is one more parameter. It goes last to match the final "?" in
  // "update t set a = ?, b = ? where k = ?".
  std::vector<SqlParam> params = values_;
  params.push_back(SqlParam::Text(key));
  session.Execute("update " + table + " set " + sets + " where " + key_column + " = ?", params);
}

}  // namespace qmx
