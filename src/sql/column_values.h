// The columns and values of one row write, each value a bound parameter: the
// statement's text holds only the column names that the caller wrote.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/field_list.h"
#include "sql/mysql_session.h"

namespace qmx {

class ColumnValues {
 public:
  void Add(std::string_view column, SqlParam value);
  // Each of `fields` as a column of that name with the request's field of
  // that name as its text.
  void AddFields(const FieldList& request, std::span<const std::string_view> fields);

  void Insert(MySqlSession& session, std::string_view table) const;
  // Sets the columns of the rows whose `key_column` is `key`; no columns
  // change nothing.
  void Update(MySqlSession& session, std::string_view table, std::string_view key_column,
              std::string_view key) const;

 private:
  std::vector<std::string> columns_;
  std::vector<SqlParam> values_;
};

}  // namespace qmx
