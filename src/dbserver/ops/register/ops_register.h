// The document register: entries with the proceedings they produce, the searches over it and its
// printed list.
#pragma once

#include <span>

#include "dbserver/runner/data_base.h"
#include "dbserver/runner/db_use.h"

namespace qmx {

std::span<const OperationEntry<TDBUse>> RegisterOperations();

}  // namespace qmx
