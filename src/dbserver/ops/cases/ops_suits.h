// The case area of the DBUse family: adding, changing, showing and removing
// cases, and the export of all cases and persons (`_addSuits`, `_editSuits`,
// `_editSuitPerson`, `_viewSuits`, `_delSuits`, `_OpenSuits`).
#pragma once

#include <span>

#include "dbserver/runner/data_base.h"
#include "dbserver/runner/db_use.h"

namespace qmx {

std::span<const OperationEntry<TDBUse>> SuitOperations();

}  // namespace qmx
