// The search over appointments or anniversaries: a date span, text
// conditions on subject and content, and the rows the user may see.
#pragma once

#include "dbserver/ops/schedules/schedule_kinds.h"
#include "dbserver/runner/data_base.h"
#include "dbserver/runner/db_use.h"
#include "dbserver/runner/operation_request.h"

namespace qmx {

// Appends every column of the matching rows as the result's only section;
// no reply fields. An unknown text code fails the operation.
void FindScheduleRows(TDBUse& db, const OperationRequest& request, ScheduleKind kind);

template <ScheduleKind kind>
void FindScheduleRowsOf(TDBUse& db, const OperationRequest& request) {
  FindScheduleRows(db, request, kind);
}

}  // namespace qmx
