// Procedures, preparations, related cases and case documents with their stored files.
#pragma once

#include <span>

#include "dbserver/runner/data_base.h"
#include "dbserver/runner/db_use.h"

namespace qmx {

std::span<const OperationEntry<TDBUse>> CaseRecordOperations();

}  // namespace qmx
