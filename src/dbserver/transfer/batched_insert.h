// Rows for one table and one set of columns, sent as multi-row INSERTs with
// every value bound: a transfer writes tens of thousands of rows, and one
// round trip per row would dominate its time.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "sql/mysql_session.h"
#include "sql/sql_text.h"

namespace qmx {

class BatchedInsert {
 public:
  BatchedInsert(MySqlSession& session, SqlFixed table, std::vector<SqlFixed> columns);

  SqlFixed Table() const { return table_; }
  std::span<const SqlFixed> Columns() const { return columns_; }

  // Queues one row (one value per column); sends the queue once it is full.
  void Add(std::span<const SqlParam> values);
  // Sends what is queued.
  void Flush();

 private:
  MySqlSession& session_;
  SqlFixed table_;
  std::vector<SqlFixed> columns_;
  std::vector<SqlParam> queued_;
  size_t queued_rows_ = 0;
  size_t queued_bytes_ = 0;
};

}  // namespace qmx
