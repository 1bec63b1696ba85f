// The clients area of the DBUse family: the office's client directory with
// its contacts (`_findClientsClient`, `_findClientWorkAndSuit`,
// `_findClientWorkSuit`, `_viewClientsClient`, `_addClientsClient`,
// `_editClientsClient`, `_delClientsClient`, `_delClientWork`).
#pragma once

#include <span>

#include "dbserver/runner/data_base.h"
#include "dbserver/runner/db_use.h"

namespace qmx {

std::span<const OperationEntry<TDBUse>> ClientOperations();

}  // namespace qmx
