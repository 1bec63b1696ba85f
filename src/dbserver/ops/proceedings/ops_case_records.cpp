#include "dbserver/ops/proceedings/ops_case_records.h"

namespace qmx {

std::span<const OperationEntry<TDBUse>> CaseRecordOperations() {
  return {};
}

}  // namespace qmx
