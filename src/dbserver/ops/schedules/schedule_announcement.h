// What an appointment or anniversary is announced as: one view-status entry
// for the users who see schedules, and the daily alerts of its reminder for
// those of them who take alerts.
#pragma once

#include "common/field_list.h"
#include "dbserver/ops/schedules/schedule_kinds.h"
#include "dbserver/ops/view_status/view_status_fanout.h"

namespace qmx {

// The batch for the row that `request` adds or changes, under a new view
// key. Throws RequestLimitError when the reminder reaches further back than
// a request may make rows, so that the caller writes nothing.
ViewStatusBatch ScheduleAnnouncement(const FieldList& request, const ScheduleKindFacts& facts);

}  // namespace qmx
