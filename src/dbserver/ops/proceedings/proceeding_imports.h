// Hearings and submitted documents that the client found by a court case
// search, taken into a case: either the case named by its key, or the case
// found by its court (b_value) and court case number (sn_year, sn_gubn,
// sn_num). An entry already present is recognised by its date and time (a
// hearing) or its date and description (a document), so that importing the
// same list again adds nothing. Entries whose date is "*" are left out.
#pragma once

#include "dbserver/runner/db_use.h"
#include "dbserver/runner/operation_request.h"

namespace qmx {

// Reply UptCnt (entries found and updated) and IntCnt (entries inserted);
// the ...Sch forms reply skip "-1" when the list is empty.
void AddJudgSaList(TDBUse& db, const OperationRequest& request);
void AddJudgSaSch(TDBUse& db, const OperationRequest& request);
void AddFilesSaList(TDBUse& db, const OperationRequest& request);
void AddFilesSaSch(TDBUse& db, const OperationRequest& request);

}  // namespace qmx
