// Notes between users, the day's messages and due alerts.
#pragma once

#include "dbserver/runner/db_use.h"
#include "dbserver/runner/operation_request.h"

namespace qmx {

void GetMyMessage(TDBUse& db, const OperationRequest& request);
void GetMyNote(TDBUse& db, const OperationRequest& request);
// Stores one copy per recipient, each dated by the database server.
void AddUserNote(TDBUse& db, const OperationRequest& request);
// Throws when a line is not a whole number, before deleting anything.
void DelUserNote(TDBUse& db, const OperationRequest& request);
void GetMyAlertMsg(TDBUse& db, const OperationRequest& request);
void DelUserAlert(TDBUse& db, const OperationRequest& request);
// Answers with user names, one per line, not with the alerts themselves.
void GetTimeMessage(TDBUse& db, const OperationRequest& request);

}  // namespace qmx
