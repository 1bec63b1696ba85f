// Peremptory deadlines of a case (tbl_unch_fixed): added, changed and removed
// one by one by the client, each announced to the users with alerts in the
// morning and the afternoon of its day, and the case's deadline summary
// kept up to date.
#pragma once

#include "dbserver/runner/db_use.h"
#include "dbserver/runner/operation_request.h"

namespace qmx {

void AddUnch(TDBUse& db, const OperationRequest& request);
void EditUnch(TDBUse& db, const OperationRequest& request);
// Key lines: the deadline keys and a suit_key line naming the case.
void DelUnch(TDBUse& db, const OperationRequest& request);

}  // namespace qmx
