#include "dbserver/ops/proceedings/ops_proceedings.h"

namespace qmx {

std::span<const OperationEntry<TDBUse>> ProceedingOperations() {
  return {};
}

}  // namespace qmx
