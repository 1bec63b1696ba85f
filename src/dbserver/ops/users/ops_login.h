// The login area of the DBUse family: user and administrator login against
// the central registry (`_LogIn`, `_AdLogIn`), an office's server addresses
// (`_IPGetDsQMB`) and the office databases of a server (`_AdLocalDb`).
#pragma once

#include <span>

#include "dbserver/runner/data_base.h"
#include "dbserver/runner/db_use.h"

namespace qmx {

std::span<const OperationEntry<TDBUse>> LoginOperations();

}  // namespace qmx
