// Case documents: rows of tbl_files_suit with, when doc_exist says so, the
// document's bytes as a stored file named by its file_key.
#pragma once

#include "dbserver/runner/db_use.h"
#include "dbserver/runner/operation_request.h"

namespace qmx {

void AddCaseDocument(TDBUse& db, const OperationRequest& request);
void EditCaseDocument(TDBUse& db, const OperationRequest& request);
// The request is a list of file keys, one per line.
void DeleteCaseDocuments(TDBUse& db, const OperationRequest& request);
void OpenCaseDocument(TDBUse& db, const OperationRequest& request);

}  // namespace qmx
