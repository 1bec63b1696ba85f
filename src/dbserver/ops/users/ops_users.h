// The users area of the DBUse family: logins, the user directory, groups,
// notes and each user's document files.
#pragma once

#include <span>

#include "dbserver/runner/data_base.h"
#include "dbserver/runner/db_use.h"

namespace qmx {

std::span<const OperationEntry<TDBUse>> UserOperations();

}  // namespace qmx
