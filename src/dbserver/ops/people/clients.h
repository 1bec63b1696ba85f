// The office's client directory with its contacts.
#pragma once

#include "dbserver/runner/db_use.h"
#include "dbserver/runner/operation_request.h"

namespace qmx {

void FindClientsClient(TDBUse& db, const OperationRequest& request);
void FindClientWorkAndSuit(TDBUse& db, const OperationRequest& request);
void FindClientWorkSuit(TDBUse& db, const OperationRequest& request);
void ViewClientsClient(TDBUse& db, const OperationRequest& request);
void AddClientsClient(TDBUse& db, const OperationRequest& request);
void EditClientsClient(TDBUse& db, const OperationRequest& request);
// The operation table registers this and DelClientWork in the key-lines form, unlike the six
// operations above, so a change in how either one reads its request has to be matched in its table
// entry.
void DelClientsClient(TDBUse& db, const OperationRequest& request);
void DelClientWork(TDBUse& db, const OperationRequest& request);

}  // namespace qmx
