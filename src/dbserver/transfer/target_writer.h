// The writes of one transfer into the office database: rows of any table
// with any set of columns, queued per table and column set and sent in
// multi-row INSERTs. Every read that a transfer makes of its own writes is
// answered from its TargetIndex, so rows may wait in the queue until a
// statement full of them is ready or the transfer ends.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "dbserver/transfer/batched_insert.h"
#include "sql/mysql_session.h"
#include "sql/sql_text.h"

namespace qmx {

// One row to write: its columns and their values, in the same order.
class TargetRow {
 public:
  TargetRow& Add(SqlFixed column, SqlParam value);
  TargetRow& Text(SqlFixed column, std::string_view text) {
    return Add(column, SqlParam::Text(text));
  }
  // write_date and edit_date: `today`.
  TargetRow& Dated(std::string_view today);

  const std::vector<SqlFixed>& Columns() const { return columns_; }
  const std::vector<SqlParam>& Values() const { return values_; }

 private:
  std::vector<SqlFixed> columns_;
  std::vector<SqlParam> values_;
};

class TargetWriter {
 public:
  explicit TargetWriter(MySqlSession& session) : session_(session) {}

  MySqlSession& Session() { return session_; }

  void Insert(SqlFixed table, const TargetRow& row);
  // Sends every queued row; before a statement that must see them.
  void Flush();

 private:
  MySqlSession& session_;
  std::vector<std::unique_ptr<BatchedInsert>> batches_;
};

}  // namespace qmx
