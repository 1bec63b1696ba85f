// The registry of the DBUse family: the operations of every area in one table.
#include <initializer_list>
#include <vector>

#include "dbserver/ops/cases/ops_suit_lists.h"
#include "dbserver/ops/cases/ops_suit_parties.h"
#include "dbserver/ops/cases/ops_suits.h"
#include "dbserver/ops/people/ops_clients.h"
#include "dbserver/ops/people/ops_persons.h"
#include "dbserver/ops/proceedings/ops_case_records.h"
#include "dbserver/ops/proceedings/ops_proceedings.h"
#include "dbserver/ops/register/ops_register.h"
#include "dbserver/ops/schedules/ops_schedules.h"
#include "dbserver/ops/users/ops_groups.h"
#include "dbserver/ops/users/ops_login.h"
#include "dbserver/ops/users/ops_notes.h"
#include "dbserver/ops/users/ops_user_files.h"
#include "dbserver/ops/users/ops_users.h"
#include "dbserver/ops/view_status/ops_view_status.h"
#include "dbserver/runner/db_use.h"

namespace qmx {
namespace {

// Copies the entries area by area, in the order given. FindOperation takes the first match, so if
// two areas registered one name, the earlier area would win. The copies still view the areas' name
// text, which must live as long as the joined table.
std::vector<OperationEntry<TDBUse>> JoinAreas(
    std::initializer_list<std::span<const OperationEntry<TDBUse>>> areas) {
  std::vector<OperationEntry<TDBUse>> all;
  for (std::span<const OperationEntry<TDBUse>> area : areas)
    all.insert(all.end(), area.begin(), area.end());
  return all;
}

}  // namespace

std::span<const OperationEntry<TDBUse>> TDBUse::Operations() {
  // Joined once, on the first call; C++ makes this initialisation thread-safe. The vector must not
  // change afterwards, because the returned span and the entry pointers that FindOperation takes
  // from it point into its storage.
  static const std::vector<OperationEntry<TDBUse>> operations = JoinAreas(
      {LoginOperations(), UserOperations(), GroupOperations(), NoteOperations(),
       UserFileOperations(), PersonOperations(), ClientOperations(), SuitPartyOperations(),
       SuitOperations(), SuitListOperations(), ViewStatusOperations(), ProceedingOperations(),
       CaseRecordOperations(), ScheduleOperations(), RegisterOperations()});
  return operations;
}

}  // namespace qmx
