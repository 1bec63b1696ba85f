// Adding, changing, showing and removing cases, and the export of all cases
// and persons.
#pragma once

#include "dbserver/runner/db_use.h"
#include "dbserver/runner/operation_request.h"

namespace qmx {

void AddSuits(TDBUse& db, const OperationRequest& request);
void EditSuits(TDBUse& db, const OperationRequest& request);
void EditSuitPerson(TDBUse& db, const OperationRequest& request);
void ViewSuits(TDBUse& db, const OperationRequest& request);
void DelSuits(TDBUse& db, const OperationRequest& request);
void OpenSuits(TDBUse& db, const OperationRequest&);

}  // namespace qmx
