// A user's document files, their rows and their stored bytes.
#pragma once

#include "dbserver/runner/db_use.h"
#include "dbserver/runner/operation_request.h"

namespace qmx {

void FindUserFile(TDBUse& db, const OperationRequest& request);
void AddUserFile(TDBUse& db, const OperationRequest& request);
void EditUserFile(TDBUse& db, const OperationRequest& request);
void DelUserFile(TDBUse& db, const OperationRequest& request);
void GetSaveUserFileSuit(TDBUse& db, const OperationRequest& request);

}  // namespace qmx
