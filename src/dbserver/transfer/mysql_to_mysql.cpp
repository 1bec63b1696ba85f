// Copies an office database into another, empty one (made by _OtherCreate):
// every office table, row for row, with every value bound.
#include <stdexcept>
#include <string>
#include <vector>

#include "dbserver/transfer/batched_insert.h"
#include "dbserver/transfer/transfer_operations.h"
#include "dbserver/transfer/transfer_target.h"
#include "office/office_tables.h"
#include "sql/column_types.h"
#include "sql/sql_transaction.h"

namespace qmx {
namespace {

std::vector<SqlFixed> ColumnNames(const SchemaTable& table) {
  std::vector<SqlFixed> names;
  for (const SchemaColumn& column : table.columns) names.push_back(column.name);
  return names;
}

// Hands each source row on to a batched insert; binary columns (stored
// documents) stay bytes, every other value goes as the server's text.
class RowCopy : public SqlRowSink {
 public:
  explicit RowCopy(BatchedInsert& insert) : insert_(insert) {}

  void Columns(const std::vector<SqlColumn>& columns) override { columns_ = columns; }
  void Row(SqlRow row) override {
    values_.clear();
    for (size_t i = 0; i < row.size(); ++i) {
      if (!row[i]) {
        values_.push_back(SqlParam::Null());
      } else if (columns_[i].charset == kBinaryCharset) {
        values_.push_back(SqlParam::Bytes(*row[i]));
      } else {
        values_.push_back(SqlParam::Text(*row[i]));
      }
    }
    insert_.Add(values_);
  }

 private:
  BatchedInsert& insert_;
  std::vector<SqlColumn> columns_;
  std::vector<SqlParam> values_;
};

bool HoldsRows(MySqlSession& session, const SchemaTable& table) {
  return !session.Query("select 1 from " + table.name + " limit 1").rows.empty();
}

void CopyTable(MySqlSession& source, MySqlSession& target, const SchemaTable& table) {
  const std::vector<SqlFixed> columns = ColumnNames(table);
  SqlText list;
  for (const SqlFixed& column : columns) {
    if (!list.empty()) list += ", ";
    list += column;
  }
  BatchedInsert insert(target, table.name, columns);
  RowCopy copy(insert);
  source.Query("select " + list + " from " + table.name, {}, copy);
  insert.Flush();
}

}  // namespace

void MySqlToMySql(TDBTransfer& transfer, const OperationRequest& request) {
  const ServerSettings& settings = transfer.Context().settings;
  MySqlSession source;
  source.Connect(TransferTarget(settings, request.Get("socHOST"), request.Get("socDbName")));
  MySqlSession target;
  target.Connect(TransferTarget(settings, request.Get("tarHOST"), request.Get("tarDbName")));
  SqlTransaction transaction(target);
  // Rows already there would mix two offices' data, or collide on their keys
  // half-way through.
  for (const SchemaTable& table : OfficeTables()) {
    if (HoldsRows(target, table))
      throw std::runtime_error("the target table " + std::string(table.name.view()) +
                               " holds rows");
  }
  for (const SchemaTable& table : OfficeTables()) CopyTable(source, target, table);
  transaction.Commit();
  transfer.Answer();
}

}  // namespace qmx
