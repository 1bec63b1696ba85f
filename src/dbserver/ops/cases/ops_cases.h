// The cases area of the DBUse family: cases, their parties and client links,
// the case search, the frame data shown with a case and the printed case list.
#pragma once

#include <span>

#include "dbserver/runner/data_base.h"
#include "dbserver/runner/db_use.h"

namespace qmx {

std::span<const OperationEntry<TDBUse>> CaseOperations();

}  // namespace qmx
