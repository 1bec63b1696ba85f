// The case search, the frame data shown with one case and the printed case
// list.
#pragma once

#include "dbserver/runner/db_use.h"
#include "dbserver/runner/operation_request.h"

namespace qmx {

void FindSuits(TDBUse& db, const OperationRequest& request);
void ViewFramesData(TDBUse& db, const OperationRequest& request);
void PrSuitsList(TDBUse& db, const OperationRequest& request);

}  // namespace qmx
