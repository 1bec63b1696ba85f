// The users area of the DBUse family: the office's user directory
// (`_getUserInfo`, `_getAllUserStrings`, `_getAllUserMdb`, `_getFirmStrings`,
// `_getAllLawyerAnd`).
#pragma once

#include <span>

#include "dbserver/runner/data_base.h"
#include "dbserver/runner/db_use.h"

namespace qmx {

std::span<const OperationEntry<TDBUse>> UserOperations();

}  // namespace qmx
