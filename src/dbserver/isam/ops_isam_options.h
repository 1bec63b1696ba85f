// The option values of the DBUseIsam family: per user and kind one stored
// value, whose bytes only the clients understand.
#pragma once

#include "dbserver/runner/db_use_isam.h"
#include "dbserver/runner/operation_request.h"

namespace qmx {

void GetOption(TDBUseIsam& db, const OperationRequest& request);
void SetOption(TDBUseIsam& db, const OperationRequest& request);

}  // namespace qmx
