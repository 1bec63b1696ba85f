// Appointments and anniversaries with their announcements and reminders, and the printed calendar
// of a user's entries.
#pragma once

#include <span>

#include "dbserver/runner/data_base.h"
#include "dbserver/runner/db_use.h"

namespace qmx {

std::span<const OperationEntry<TDBUse>> ScheduleOperations();

}  // namespace qmx
