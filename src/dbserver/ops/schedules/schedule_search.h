// The search over appointments or anniversaries: a date span, text
// conditions on subject and content, and the rows the user may see.
// `kind` is kAppointment or kAnniversary.
#pragma once

#include "dbserver/ops/dated_items/dated_item_kinds.h"
#include "dbserver/runner/data_base.h"
#include "dbserver/runner/db_use.h"
#include "dbserver/runner/operation_request.h"

namespace qmx {

// Appends every column of the matching rows as the result's only section;
// no reply fields. An unknown text code fails the operation.
void FindScheduleRows(TDBUse& db, const OperationRequest& request, DatedItemKind kind);

template <DatedItemKind kind>
void FindScheduleRowsOf(TDBUse& db, const OperationRequest& request) {
  FindScheduleRows(db, request, kind);
}

}  // namespace qmx
