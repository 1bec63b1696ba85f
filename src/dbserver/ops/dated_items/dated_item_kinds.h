// The dated items of the office: what hangs off a case (hearings,
// deadlines, progress entries, procedures, preparations, related cases) and
// the schedule's appointments and anniversaries. Each kind is a table keyed
// by a key the client chooses, with columns written from the request fields
// of their names; the kinds differ only in the facts below, and every add,
// change and delete of them reads these facts and is written once.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "dbserver/ops/dated_items/case_summaries.h"
#include "dbserver/ops/dated_items/item_announcements.h"
#include "sql/mysql_session.h"
#include "sql/sql_text.h"

namespace qmx {

// In the order of kDatedItems.
enum class DatedItemKind {
  kHearing,
  kDeadline,
  kProgressEntry,
  kProcedure,
  kPreparation,
  kRelatedCase,
  kAppointment,
  kAnniversary,
};

// How a column's request field is stored.
enum class StoredAs {
  kText,   // as sent
  kLines,  // packed lines: unpacked on an add, on a change as kEditedLines says
  kYesNo,  // a boolean text, stored Y or N
};

struct ItemColumn {
  SqlFixed name;  // also the request field
  StoredAs stored_as = StoredAs::kText;
};

// How a change stores the kLines columns: unpacked as an add does, or as the
// client sends them back, packed.
enum class EditedLines { kUnpacked, kAsReceived };

// Whether the item belongs to the request's case: an add writes its
// suit_key, a change leaves it. Schedules carry suit_key as a column.
enum class ItemScope { kOfCase, kOwn };

// How the delete names its rows: one key per line (a "suit_key=" line names
// the case, not a row), or the one key in the key's field.
enum class DeleteKeys { kKeyLines, kKeyField };

// Which summary of the case record follows the kind's rows.
using SummaryRefresh = void (*)(MySqlSession& session, const std::string& suit_key);

struct DatedItemFacts {
  DatedItemKind kind;
  SqlFixed table;
  SqlFixed key;                         // also the request field of the key
  SqlFixed date = {};                   // also the request field; related cases have none
  SqlFixed subject = {};                // what case searches and links show as its kind
  std::span<const ItemColumn> columns;  // the rest that add and change write
  ItemScope scope;
  EditedLines edited_lines;
  DeleteKeys delete_keys;
  std::string_view view_kind = {};           // UTF-8: announced as this, a link's rst_kind
  ItemAnnouncement announcement = nullptr;   // never announced to the users
  SummaryRefresh refresh_summary = nullptr;  // the case keeps no summary of it
};

// Each kind's columns besides its key, its date and (for items of a case)
// suit_key.
inline constexpr ItemColumn kHearingColumns[] = {
    {"judg_time"}, {"judg_result"}, {"judg_content"}, {"judg_kind"}, {"judg_place"}};
inline constexpr ItemColumn kDeadlineColumns[] = {
    {"base_date"}, {"unch_result"}, {"unch_content"}, {"unch_kind"}};
inline constexpr ItemColumn kProgressEntryColumns[] = {{"subject"},
                                                       {"content", StoredAs::kLines},
                                                       {"outcome"},
                                                       {"alram", StoredAs::kYesNo},
                                                       {"alram_date"},
                                                       {"alram_kind"},
                                                       {"alram_start"},
                                                       {"alram_end"},
                                                       {"msg", StoredAs::kYesNo},
                                                       {"msg_time"},
                                                       {"msg_text", StoredAs::kLines},
                                                       {"msg_take"},
                                                       {"msg_send"},
                                                       {"msg_result", StoredAs::kYesNo}};
inline constexpr ItemColumn kProcedureColumns[] = {{"c_content", StoredAs::kLines},
                                                   {"l_content", StoredAs::kLines},
                                                   {"j_content", StoredAs::kLines}};
inline constexpr ItemColumn kPreparationColumns[] = {{"c_content", StoredAs::kLines},
                                                     {"l_content", StoredAs::kLines}};
inline constexpr ItemColumn kRelatedCaseColumns[] = {{"rela_suit_key"}, {"note", StoredAs::kLines}};
inline constexpr ItemColumn kScheduleColumns[] = {{"subject"},
                                                  {"content", StoredAs::kLines},
                                                  {"alram", StoredAs::kYesNo},
                                                  {"alram_date"},
                                                  {"alram_kind"},
                                                  {"alram_start"},
                                                  {"alram_end"},
                                                  {"msg", StoredAs::kYesNo},
                                                  {"msg_time"},
                                                  {"msg_text", StoredAs::kLines},
                                                  {"msg_take"},
                                                  {"msg_send"},
                                                  {"msg_result", StoredAs::kYesNo},
                                                  {"suit_key"},
                                                  {"client_key"},
                                                  {"write_user"},
                                                  {"view_type"},
                                                  {"view_group"}};

inline constexpr DatedItemFacts kDatedItems[] = {
    {.kind = DatedItemKind::kHearing,
     .table = "tbl_judg_fixed",
     .key = "judg_key",
     .date = "judg_date",
     .subject = "judg_kind",
     .columns = kHearingColumns,
     .scope = ItemScope::kOfCase,
     .edited_lines = EditedLines::kAsReceived,
     .delete_keys = DeleteKeys::kKeyLines,
     .view_kind = "재판기일",
     .announcement = HearingAnnouncement,
     .refresh_summary = RefreshHearingSummary},
    {.kind = DatedItemKind::kDeadline,
     .table = "tbl_unch_fixed",
     .key = "unch_key",
     .date = "unch_date",
     .subject = "unch_kind",
     .columns = kDeadlineColumns,
     .scope = ItemScope::kOfCase,
     .edited_lines = EditedLines::kAsReceived,
     .delete_keys = DeleteKeys::kKeyLines,
     .view_kind = "불변기일",
     .announcement = DeadlineAnnouncement,
     .refresh_summary = RefreshDeadlineSummary},
    {.kind = DatedItemKind::kProgressEntry,
     .table = "tbl_motion_suit",
     .key = "moti_key",
     .date = "moti_date",
     .subject = "subject",
     .columns = kProgressEntryColumns,
     .scope = ItemScope::kOfCase,
     .edited_lines = EditedLines::kAsReceived,
     .delete_keys = DeleteKeys::kKeyLines,
     .view_kind = "사건진행",
     .announcement = ProgressEntryAnnouncement,
     .refresh_summary = RefreshProgressSummary},
    {.kind = DatedItemKind::kProcedure,
     .table = "tbl_proc_fixed",
     .key = "proc_key",
     .date = "proc_date",
     .columns = kProcedureColumns,
     .scope = ItemScope::kOfCase,
     .edited_lines = EditedLines::kUnpacked,
     .delete_keys = DeleteKeys::kKeyLines},
    {.kind = DatedItemKind::kPreparation,
     .table = "tbl_prepare_suit",
     .key = "prep_key",
     .date = "prep_date",
     .columns = kPreparationColumns,
     .scope = ItemScope::kOfCase,
     .edited_lines = EditedLines::kUnpacked,
     .delete_keys = DeleteKeys::kKeyField},
    {.kind = DatedItemKind::kRelatedCase,
     .table = "tbl_relate_suit",
     .key = "rela_key",
     .columns = kRelatedCaseColumns,
     .scope = ItemScope::kOfCase,
     .edited_lines = EditedLines::kUnpacked,
     .delete_keys = DeleteKeys::kKeyLines},
    {.kind = DatedItemKind::kAppointment,
     .table = "tbl_schedule",
     .key = "sch_key",
     .date = "sch_date",
     .subject = "subject",
     .columns = kScheduleColumns,
     .scope = ItemScope::kOwn,
     .edited_lines = EditedLines::kUnpacked,
     .delete_keys = DeleteKeys::kKeyLines,
     .view_kind = "약속일정",
     .announcement = ScheduleAnnouncement},
    {.kind = DatedItemKind::kAnniversary,
     .table = "tbl_anniversary",
     .key = "anni_key",
     .date = "anni_date",
     .subject = "subject",
     .columns = kScheduleColumns,
     .scope = ItemScope::kOwn,
     .edited_lines = EditedLines::kAsReceived,
     .delete_keys = DeleteKeys::kKeyLines,
     .view_kind = "기념일",
     .announcement = ScheduleAnnouncement},
};

constexpr const DatedItemFacts& Facts(DatedItemKind kind) {
  return kDatedItems[static_cast<size_t>(kind)];
}

static_assert([] {
  for (size_t i = 0; i < std::size(kDatedItems); ++i) {
    if (static_cast<size_t>(kDatedItems[i].kind) != i) return false;
  }
  return true;
}());

}  // namespace qmx
