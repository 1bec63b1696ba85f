// The address book of the people and organisations that appear as parties of
// cases, with their contacts and representatives.
#pragma once

#include "dbserver/runner/db_use.h"
#include "dbserver/runner/operation_request.h"

namespace qmx {

void FindPerson(TDBUse& db, const OperationRequest& request);
void FindAllPerson(TDBUse& db, const OperationRequest& request);
void FindClientsPerson(TDBUse& db, const OperationRequest& request);
void FindPersonWorkAndSuit(TDBUse& db, const OperationRequest& request);
void FindPersonWorkSuit(TDBUse& db, const OperationRequest& request);
void GetPerson(TDBUse& db, const OperationRequest& request);
void GetQuitckPerson(TDBUse& db, const OperationRequest& request);
void ViewClientsPerson(TDBUse& db, const OperationRequest& request);
void AddClientsPerson(TDBUse& db, const OperationRequest& request);
void EditClientsPerson(TDBUse& db, const OperationRequest& request);
void DelClientsPerson(TDBUse& db, const OperationRequest& request);
void DelPersonWork(TDBUse& db, const OperationRequest& request);

}  // namespace qmx
