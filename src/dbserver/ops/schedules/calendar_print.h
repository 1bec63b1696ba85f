// The printed calendar of one user's view-status entries over a span of
// days: a memory table of weeks, Sunday first, each day a cell of its
// entries with their content and the chosen caption lines of their case.
#pragma once

#include "dbserver/runner/data_base.h"
#include "dbserver/runner/db_use.h"
#include "dbserver/runner/operation_request.h"

namespace qmx {

// Appends the calendar as the result's only section and replies the
// request's field list as it came. Dates that do not both read as dates
// give a calendar without rows; a span of more days than a request may make
// items is refused.
void PrintCalendar(TDBUse& db, const OperationRequest& request);

}  // namespace qmx
