// Hearings of a case (tbl_judg_fixed): added, changed and removed one by one
// by the client, each announced to the users with one alert, and the case's
// next-hearing summary kept up to date.
#pragma once

#include "dbserver/runner/db_use.h"
#include "dbserver/runner/operation_request.h"

namespace qmx {

void AddJudg(TDBUse& db, const OperationRequest& request);
void EditJudg(TDBUse& db, const OperationRequest& request);
// Key lines: the hearing keys and a suit_key line naming the case.
void DelJudg(TDBUse& db, const OperationRequest& request);
// The nightly refresh of every case's next-hearing summary.
void JudgDataChange(TDBUse& db, const OperationRequest& request);

}  // namespace qmx
