// The groups area of the DBUse family: user groups, their members and the
// members' rights (`_getGroupInfo`, `_getGroupUser`, `_getGroupListFromUser`,
// `_getGroupLawyerAnd`, `_addGroupUser`, `_editGroupUser`, `_delGroup`,
// `_delGroupUser`).
#pragma once

#include <span>

#include "dbserver/runner/data_base.h"
#include "dbserver/runner/db_use.h"

namespace qmx {

std::span<const OperationEntry<TDBUse>> GroupOperations();

}  // namespace qmx
