// The user-document area of the DBUse family: a user's document files, their
// rows and their stored bytes.
#pragma once

#include <span>

#include "dbserver/runner/data_base.h"
#include "dbserver/runner/db_use.h"

namespace qmx {

std::span<const OperationEntry<TDBUse>> UserFileOperations();

}  // namespace qmx
