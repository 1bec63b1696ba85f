#include "dbserver/ops/schedules/ops_schedules.h"

namespace qmx {

std::span<const OperationEntry<TDBUse>> ScheduleOperations() {
  return {};
}

}  // namespace qmx
