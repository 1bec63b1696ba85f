#include "dbserver/ops/register/ops_register.h"

namespace qmx {

std::span<const OperationEntry<TDBUse>> RegisterOperations() {
  return {};
}

}  // namespace qmx
