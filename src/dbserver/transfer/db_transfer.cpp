#include "dbserver/transfer/db_transfer.h"

namespace qmx {

void TDBTransfer::Run(std::string_view proc, const std::string& field_value) {
  // The reply answers for a failed operation: it keeps the fields as they stand.
  try {
    StartReply();
    CallRegisteredOperation(Operations(), *this, proc,
                            OperationRequest(FieldList::FromText(field_value)));
  } catch (...) {
  }
}

std::span<const OperationEntry<TDBTransfer>> TDBTransfer::Operations() {
  return {};
}

}  // namespace qmx
