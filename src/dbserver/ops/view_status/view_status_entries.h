// The fan-out of view-status entries, their deletes and the two reads over a
// user's entries.
#pragma once

#include "dbserver/runner/db_use.h"
#include "dbserver/runner/operation_request.h"

namespace qmx {

void AddViewStatusOperation(TDBUse& db, const OperationRequest& request);
void DelSuitVS(TDBUse& db, const OperationRequest& request);
void DelRelaVS(TDBUse& db, const OperationRequest& request);
void DelViewVS(TDBUse& db, const OperationRequest& request);
void DelAlertVS(TDBUse& db, const OperationRequest& request);
void FindViewStatus(TDBUse& db, const OperationRequest& request);
void GetBetweenDateVS(TDBUse& db, const OperationRequest& request);

}  // namespace qmx
