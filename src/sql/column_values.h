// The columns and values of one row write, each value a bound parameter: the
// statement's text holds only the fixed table and column names of the code.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "common/field_list.h"
#include "sql/mysql_session.h"
#include "sql/sql_text.h"

namespace qmx {

class ColumnValues {
 public:
  void Add(SqlFixed column, SqlParam value);
  // Each of `fields` as a column of that name with the request's field of
  // that name as its text.
  void AddFields(const FieldList& request, std::span<const SqlFixed> fields);

  void Insert(MySqlSession& session, SqlFixed table) const;
  // Sets the columns of the rows whose `key_column` is `key`; no columns
  // change nothing.
  void Update(MySqlSession& session, SqlFixed table, SqlFixed key_column,
              std::string_view key) const;

 private:
  std::vector<SqlFixed> columns_;
  std::vector<SqlParam> values_;
};

}  // namespace qmx
