// The reference lookups of the DBUseIsam family: address codes, the courts
// and prosecutors' offices of a location, the case symbols of a case kind
// and the web links.
#pragma once

#include "dbserver/runner/db_use_isam.h"
#include "dbserver/runner/operation_request.h"

namespace qmx {

void GetAddr(TDBUseIsam& db, const OperationRequest& request);
void GetbValue(TDBUseIsam& db, const OperationRequest& request);
void GetGubn(TDBUseIsam& db, const OperationRequest& request);
void GetLinkWeb(TDBUseIsam& db, const OperationRequest& request);

}  // namespace qmx
