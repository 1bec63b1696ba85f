// Adding, changing and removing appointments and anniversaries, each with
// its announcement to the users: written once, for either kind.
#pragma once

#include "dbserver/ops/schedules/schedule_kinds.h"
#include "dbserver/runner/data_base.h"
#include "dbserver/runner/db_use.h"
#include "dbserver/runner/operation_request.h"

namespace qmx {

// Inserts the row of the request's key, its multi-line texts unpacked, its
// Y/N fields read as booleans, written and edited today, then announces it.
void AddScheduleRow(TDBUse& db, const OperationRequest& request, ScheduleKind kind);
// Rewrites every column of the request's key but the key and write_date,
// edited today, and announces the row anew in place of its old announcement.
void EditScheduleRow(TDBUse& db, const OperationRequest& request, ScheduleKind kind);
// Deletes the rows named one per line, then their announcements.
void DeleteScheduleRows(TDBUse& db, const OperationRequest& request, ScheduleKind kind);

// The same as operations of the registry, one per kind.
template <ScheduleKind kind>
void AddScheduleRowOf(TDBUse& db, const OperationRequest& request) {
  AddScheduleRow(db, request, kind);
}
template <ScheduleKind kind>
void EditScheduleRowOf(TDBUse& db, const OperationRequest& request) {
  EditScheduleRow(db, request, kind);
}
template <ScheduleKind kind>
void DeleteScheduleRowsOf(TDBUse& db, const OperationRequest& request) {
  DeleteScheduleRows(db, request, kind);
}

}  // namespace qmx
