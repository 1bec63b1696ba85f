// FillFromQuery: a memory table filled from a query's result as it is
// fetched. The table's previous fields and rows are dropped; every column
// that has a memory-table type becomes a field of the same name, in the
// query's order, and every row is copied.
#pragma once

#include <stdexcept>
#include <vector>

#include "common/memory_table.h"
#include "sql/mysql_session.h"

namespace qmx {

// A value that the server sent and that its field cannot take: a number out
// of the field's range, a date without a day number, a text longer than its
// declared length, a Y/N column holding something else.
struct QueryValueError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class FillFromQuery : public SqlRowSink {
 public:
  explicit FillFromQuery(MemoryTable& table) : table_(table) {}

  void Columns(const std::vector<SqlColumn>& columns) override;
  void Row(SqlRow row) override;

 private:
  MemoryTable& table_;
  // For each field of the table, the result column it comes from.
  std::vector<size_t> sources_;
};

}  // namespace qmx
