// The people area of the DBUse family: the persons that appear in cases and
// the office's client directory.
#pragma once

#include <span>

#include "dbserver/runner/data_base.h"
#include "dbserver/runner/db_use.h"

namespace qmx {

std::span<const OperationEntry<TDBUse>> PeopleOperations();

}  // namespace qmx
