#include "sql/column_values.h"

#include <utility>

namespace qmx {

void ColumnValues::Add(std::string_view column, SqlParam value) {
  columns_.emplace_back(column);
  values_.push_back(std::move(value));
}

void ColumnValues::AddFields(const FieldList& request, std::span<const std::string_view> fields) {
  for (std::string_view field : fields) Add(field, SqlParam::Text(request.Get(field)));
}

void ColumnValues::Insert(MySqlSession& session, std::string_view table) const {
  std::string names;
  std::string marks;
  for (const std::string& column : columns_) {
    names += names.empty() ? "" : ", ";
    names += column;
    marks += marks.empty() ? "?" : ", ?";
  }
  session.Execute("insert into " + std::string(table) + " (" + names + ") values (" + marks + ")",
                  values_);
}

void ColumnValues::Update(MySqlSession& session, std::string_view table,
                          std::string_view key_column, std::string_view key) const {
  if (columns_.empty()) return;  // nothing to set
  std::string sets;
  for (const std::string& column : columns_) {
    sets += sets.empty() ? "" : ", ";
    sets += column + " = ?";
  }
  std::vector<SqlParam> params = values_;
  params.push_back(SqlParam::Text(key));
  session.Execute("update " + std::string(table) + " set " + sets + " where " +
                      std::string(key_column) + " = ?",
                  params);
}

}  // namespace qmx
