/*
 * Gathers rows column by column and hands each to the batch for its table and column list, opening
 * a batch when a combination appears for the first time.
 */
#include "dbserver/transfer/target_writer.h"

#include <algorithm>
#include <utility>

namespace qmx {

TargetRow& TargetRow::Add(SqlFixed column, SqlParam value) {
  columns_.push_back(column);
  values_.push_back(std::move(value));
  return *this;
}

TargetRow& TargetRow::Dated(std::string_view today) {
  Text("write_date", today);
  return Text("edit_date", today);
}

void TargetWriter::Insert(SqlFixed table, const TargetRow& row) {
  const std::vector<SqlFixed>& columns = row.Columns();
  // Column order counts as well: values are bound by position, so the same columns in another
  // order need a batch of their own.
  auto batch = std::find_if(batches_.begin(), batches_.end(), [&](const auto& candidate) {
    return candidate->Table() == table && std::ranges::equal(candidate->Columns(), columns);
  });
  if (batch == batches_.end()) {
    batches_.push_back(std::make_unique<BatchedInsert>(session_, table, columns));
    batch = std::prev(batches_.end());
  }
  (*batch)->Add(row.Values());
}

void TargetWriter::Flush() {
  for (const auto& batch : batches_) batch->Flush();
}

}  // namespace qmx
