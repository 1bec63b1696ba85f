// The proceedings area of the DBUse family: hearings, deadlines and progress
// entries of a case with the case's summaries, their view-status entries and
// alerts, and the imports of search results; procedures, preparations,
// related cases and case documents with their stored files.
#pragma once

#include <span>

#include "dbserver/runner/data_base.h"
#include "dbserver/runner/db_use.h"

namespace qmx {

std::span<const OperationEntry<TDBUse>> ProceedingOperations();

}  // namespace qmx
