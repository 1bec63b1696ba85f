#include "dbserver/ops/view_status/ops_view_status.h"

namespace qmx {

std::span<const OperationEntry<TDBUse>> ViewStatusOperations() {
  return {};
}

}  // namespace qmx
