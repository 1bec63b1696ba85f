// The view-status area of the DBUse family: the fan-out, the deletes and the
// two reads over a user's entries.
#pragma once

#include <span>

#include "dbserver/runner/data_base.h"
#include "dbserver/runner/db_use.h"

namespace qmx {

std::span<const OperationEntry<TDBUse>> ViewStatusOperations();

}  // namespace qmx
