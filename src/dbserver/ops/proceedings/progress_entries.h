// Progress entries of a case (tbl_motion_suit), the running record of what
// was filed or happened: added, changed and removed one by one by the
// client, each announced to the users with its optional daily reminders, and
// the case's latest-progress summary kept up to date.
#pragma once

#include "dbserver/runner/db_use.h"
#include "dbserver/runner/operation_request.h"

namespace qmx {

void AddMoti(TDBUse& db, const OperationRequest& request);
void EditMoti(TDBUse& db, const OperationRequest& request);
// Key lines: the entry keys and a suit_key line naming the case.
void DelMoti(TDBUse& db, const OperationRequest& request);

}  // namespace qmx
