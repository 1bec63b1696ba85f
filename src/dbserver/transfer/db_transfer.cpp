#include "dbserver/transfer/db_transfer.h"

#include "dbserver/transfer/transfer_operations.h"

namespace qmx {

void TDBTransfer::Run(std::string_view proc, const std::string& field_value) {
  // The reply answers for a failed operation: it keeps the fields as they stand.
  const OperationEntry<TDBTransfer>* entry = FindOperation(Operations(), proc);
  CallOperation(*context_.operation_stats, kFamily, CountedName(entry), *this, [&] {
    StartReply();
    const OperationRequest request(FieldList::FromText(field_value));
    if (entry != nullptr) RunEntry(*entry, *this, request);
  });
}

std::span<const OperationEntry<TDBTransfer>> TDBTransfer::Operations() {
  // Both answer "DbTransfer" and stay "ErrorDb" until they have committed.
  static constexpr OperationEntry<TDBTransfer> kOperations[] = {
      {"_ISAM2MySql", IsamToMySql, "DbTransfer", "ErrorDb"},
      {"_MySql2MySql", MySqlToMySql, "DbTransfer", "ErrorDb"},
  };
  return kOperations;
}

}  // namespace qmx
