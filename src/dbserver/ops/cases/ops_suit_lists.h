// The case lists of the DBUse family: the case search, the frame data shown
// with one case and the printed case list (`_findSuits`, `_viewFramesData`,
// `_PrSuitsList`).
#pragma once

#include <span>

#include "dbserver/runner/data_base.h"
#include "dbserver/runner/db_use.h"

namespace qmx {

std::span<const OperationEntry<TDBUse>> SuitListOperations();

}  // namespace qmx
