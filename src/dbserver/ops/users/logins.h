// User and administrator login against the central registry, an office's
// server addresses and the office databases of a server.
#pragma once

#include "dbserver/runner/db_use.h"
#include "dbserver/runner/operation_request.h"

namespace qmx {

void LogIn(TDBUse& db, const OperationRequest& request);
void AdLogIn(TDBUse& db, const OperationRequest& request);
void IpGetDsQmb(TDBUse& db, const OperationRequest& request);
void AdLocalDb(TDBUse& db, const OperationRequest&);

}  // namespace qmx
