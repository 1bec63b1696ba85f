// The operations of the DBUse family: the tables of every area, joined once.
#include <initializer_list>
#include <vector>

#include "dbserver/ops/cases/ops_cases.h"
#include "dbserver/ops/people/ops_people.h"
#include "dbserver/ops/proceedings/ops_proceedings.h"
#include "dbserver/ops/register/ops_register.h"
#include "dbserver/ops/schedules/ops_schedules.h"
#include "dbserver/ops/users/ops_users.h"
#include "dbserver/ops/view_status/ops_view_status.h"
#include "dbserver/runner/db_use.h"

namespace qmx {
namespace {

// Copies the entries area by area, in the order given. Nothing is sorted or merged, so an
// operation listed by two areas would appear twice.
std::vector<OperationEntry<TDBUse>> JoinAreas(
    std::initializer_list<std::span<const OperationEntry<TDBUse>>> areas) {
  std::vector<OperationEntry<TDBUse>> all;
  for (std::span<const OperationEntry<TDBUse>> area : areas)
    all.insert(all.end(), area.begin(), area.end());
  return all;
}

}  // namespace

std::span<const OperationEntry<TDBUse>> TDBUse::Operations() {
  // Built on the first call and kept until the program ends, which keeps the returned span valid
  // for its callers. The language makes this initialization happen once, even when several threads
  // arrive together.
  static const std::vector<OperationEntry<TDBUse>> operations =
      JoinAreas({UserOperations(), PeopleOperations(), CaseOperations(), ViewStatusOperations(),
                 ProceedingOperations(), ScheduleOperations(), RegisterOperations()});
  return operations;
}

}  // namespace qmx
