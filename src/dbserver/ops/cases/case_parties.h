// The parties of a case with their persons and contacts, and the link from a
// case to a client-directory entry.
#pragma once

#include "dbserver/runner/db_use.h"
#include "dbserver/runner/operation_request.h"

namespace qmx {

void AddSuitPer(TDBUse& db, const OperationRequest& request);
void EditSuitPer(TDBUse& db, const OperationRequest& request);
void DelSuitPer(TDBUse& db, const OperationRequest& request);
void ViewSuitPer(TDBUse& db, const OperationRequest& request);
void FindSuitClients(TDBUse& db, const OperationRequest& request);
void ViewSuitClients(TDBUse& db, const OperationRequest& request);
void RstSuitClient(TDBUse& db, const OperationRequest& request);
void DelSuitClient(TDBUse& db, const OperationRequest& request);

}  // namespace qmx
