// The notes area of the DBUse family: notes between users, the day's messages
// and due alerts (`_getMyMessage`, `_getMyNote`, `_addUserNote`,
// `_DelUserNote`, `_getMyAlertMsg`, `_DelUserAlert`, `_getTimeMessage`).
#pragma once

#include <span>

#include "dbserver/runner/data_base.h"
#include "dbserver/runner/db_use.h"

namespace qmx {

std::span<const OperationEntry<TDBUse>> NoteOperations();

}  // namespace qmx
