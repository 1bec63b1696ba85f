// Appointments and anniversaries: two tables of the same columns, told apart
// only by their table, key and date columns, how their search names its date
// bounds, what they are announced as, and how a change stores its multi-line
// texts. Every operation on them reads these facts and is written once.
#pragma once

#include <string_view>

#include "sql/sql_text.h"

namespace qmx {

enum class ScheduleKind { kAppointment, kAnniversary };

// How a change stores content and msg_text: unpacked into lines as an add
// does, or as the client sends them back, packed.
enum class EditedLines { kUnpacked, kAsReceived };

struct ScheduleKindFacts {
  SqlFixed table;
  SqlFixed key;                 // also the request field of the key
  SqlFixed date;                // also the request field of the date
  std::string_view from_field;  // the search's inclusive date bounds
  std::string_view to_field;
  std::string_view view_kind;  // UTF-8; the kind of its view-status entry
  EditedLines edited_lines;
};

inline constexpr ScheduleKindFacts kAppointments{"tbl_schedule",        "sch_key",   "sch_date",
                                                 "sch_date1",           "sch_date2", "약속일정",
                                                 EditedLines::kUnpacked};
inline constexpr ScheduleKindFacts kAnniversaries{
    "tbl_anniversary",       "anni_key", "anni_date", "anni_date1", "anni_date2", "기념일",
    EditedLines::kAsReceived};

constexpr const ScheduleKindFacts& Facts(ScheduleKind kind) {
  return kind == ScheduleKind::kAppointment ? kAppointments : kAnniversaries;
}

}  // namespace qmx
