#include "dbserver/ops/schedules/ops_schedules.h"

#include "dbserver/ops/schedules/calendar_print.h"
#include "dbserver/ops/schedules/schedule_kinds.h"
#include "dbserver/ops/schedules/schedule_rows.h"
#include "dbserver/ops/schedules/schedule_search.h"

namespace qmx {
namespace {

constexpr ScheduleKind kAppointment = ScheduleKind::kAppointment;
constexpr ScheduleKind kAnniversary = ScheduleKind::kAnniversary;

constexpr OperationEntry<TDBUse> kOperations[] = {
    {"_addSchSche", AddScheduleRowOf<kAppointment>},
    {"_editSchSche", EditScheduleRowOf<kAppointment>},
    {.name = "_DetSchSchedule",
     .run = DeleteScheduleRowsOf<kAppointment>,
     .form = RequestForm::kKeyLines},
    {"_findSchSchedule", FindScheduleRowsOf<kAppointment>},
    {"_addSchAnni", AddScheduleRowOf<kAnniversary>},
    {"_editSchAnni", EditScheduleRowOf<kAnniversary>},
    {.name = "_DetSchAnni",
     .run = DeleteScheduleRowsOf<kAnniversary>,
     .form = RequestForm::kKeyLines},
    {"_findSchAnni", FindScheduleRowsOf<kAnniversary>},
    {.name = "_PrCalendar", .run = PrintCalendar, .answer = "getDbData"},
};

}  // namespace

std::span<const OperationEntry<TDBUse>> ScheduleOperations() {
  return kOperations;
}

}  // namespace qmx
