// The persons area of the DBUse family: the address book of the people and
// organisations that appear as parties of cases, with their contacts and
// representatives (`_findPerson`, `_findAllPerson`, `_findClientsPerson`,
// `_findPersonWorkAndSuit`, `_findPersonWorkSuit`, `_getPerson`,
// `_getQuitckPerson`, `_viewClientsPerson`, `_addClientsPerson`,
// `_editClientsPerson`, `_delClientsPerson`, `_delPersonWork`).
#pragma once

#include <span>

#include "dbserver/runner/data_base.h"
#include "dbserver/runner/db_use.h"

namespace qmx {

std::span<const OperationEntry<TDBUse>> PersonOperations();

}  // namespace qmx
