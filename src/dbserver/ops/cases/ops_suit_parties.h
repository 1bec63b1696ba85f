// The case-party area of the DBUse family: the parties of a case with their
// persons and contacts, and the link from a case to a client-directory entry
// (`_addSuitPer`, `_editSuitPer`, `_delSuitPer`, `_viewSuitPer`,
// `_findSuitClients`, `_viewSuitClients`, `_rstSuitClient`, `_delSuitClient`).
#pragma once

#include <span>

#include "dbserver/runner/data_base.h"
#include "dbserver/runner/db_use.h"

namespace qmx {

std::span<const OperationEntry<TDBUse>> SuitPartyOperations();

}  // namespace qmx
