/*
 * Binds the names of the schedule operations to their handlers. Appointments and anniversaries
 * share the same handler templates, with the item kind as template argument; the calendar print
 * has its own function.
 */
#include "dbserver/ops/schedules/ops_schedules.h"

#include "dbserver/ops/dated_items/dated_items.h"
#include "dbserver/ops/schedules/calendar_print.h"
#include "dbserver/ops/schedules/schedule_search.h"

namespace qmx {
namespace {

constexpr DatedItemKind kAppointment = DatedItemKind::kAppointment;
constexpr DatedItemKind kAnniversary = DatedItemKind::kAnniversary;

// Each delete entry names its kind twice, in the handler and in DeleteForm, and both must agree.
constexpr OperationEntry<TDBUse> kOperations[] = {
    {"_addSchSche", AddItemOf<kAppointment>},
    {"_editSchSche", EditItemOf<kAppointment>},
    {.name = "_DetSchSchedule",
     .run = DeleteItemsOf<kAppointment>,
     .form = DeleteForm(kAppointment)},
    {"_findSchSchedule", FindScheduleRowsOf<kAppointment>},
    {"_addSchAnni", AddItemOf<kAnniversary>},
    {"_editSchAnni", EditItemOf<kAnniversary>},
    {.name = "_DetSchAnni", .run = DeleteItemsOf<kAnniversary>, .form = DeleteForm(kAnniversary)},
    {"_findSchAnni", FindScheduleRowsOf<kAnniversary>},
    {.name = "_PrCalendar", .run = PrintCalendar, .answer = "getDbData"},
};

}  // namespace

std::span<const OperationEntry<TDBUse>> ScheduleOperations() {
  // The span stays valid because the array has static storage.
  return kOperations;
}

}  // namespace qmx
