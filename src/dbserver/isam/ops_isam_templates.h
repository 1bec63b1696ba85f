// The document templates of the DBUseIsam family: the system's set and the
// office's own, each a table of descriptions and a table of template files
// joined by Seq.
#pragma once

#include "dbserver/runner/db_use_isam.h"
#include "dbserver/runner/operation_request.h"

namespace qmx {

void DocView(TDBUseIsam& db, const OperationRequest& request);
void DocGet(TDBUseIsam& db, const OperationRequest& request);
void DocGetFile(TDBUseIsam& db, const OperationRequest& request);
void DocAdd(TDBUseIsam& db, const OperationRequest& request);
void DocEdit(TDBUseIsam& db, const OperationRequest& request);
void DocDel(TDBUseIsam& db, const OperationRequest& request);

}  // namespace qmx
