/*
 * Refreshes the hearing summaries of all cases in one call and answers.
 */
#include "dbserver/ops/proceedings/nightly_refresh.h"

#include "dbserver/ops/dated_items/case_summaries.h"

namespace qmx {

void JudgDataChange(TDBUse& db, const OperationRequest&) {
  RefreshAllHearingSummaries(db.Session());
  db.Answer();
}

}  // namespace qmx
