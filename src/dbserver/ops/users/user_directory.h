// The office's user directory.
#pragma once

#include "dbserver/runner/db_use.h"
#include "dbserver/runner/operation_request.h"

namespace qmx {

// These handlers share the parameter list of those in the view-status table of
// OperationEntry<TDBUse>, so a changed signature would not fit such a table.
void GetUserInfo(TDBUse& db, const OperationRequest& request);
void GetAllUserStrings(TDBUse& db, const OperationRequest& request);
void GetAllUserMdb(TDBUse& db, const OperationRequest&);
void GetFirmStrings(TDBUse& db, const OperationRequest& request);
void GetAllLawyerAnd(TDBUse& db, const OperationRequest& request);

}  // namespace qmx
