// The nightly pass of the clients over the case records.
#pragma once

#include "dbserver/runner/db_use.h"
#include "dbserver/runner/operation_request.h"

namespace qmx {

// Refreshes every case's next-hearing summary, so that hearings that have
// passed since their last write no longer show as next.
void JudgDataChange(TDBUse& db, const OperationRequest& request);

}  // namespace qmx
