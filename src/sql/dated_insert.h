// A new row of an office table whose columns the code takes from its tables
// of facts, written with write_date and edit_date today: every office table
// records when a row was made and last changed.
#pragma once

#include <cstdint>
#include <vector>

#include "sql/mysql_session.h"
#include "sql/sql_text.h"

namespace qmx {

class DatedInsert {
 public:
  void Add(SqlFixed column, SqlParam value);
  // Inserts the row into `table`; the count of rows written.
  uint64_t Execute(MySqlSession& session, SqlFixed table) const;

 private:
  SqlText columns_;
  SqlText marks_;
  std::vector<SqlParam> values_;
};

}  // namespace qmx
