#include "dbserver/ops/schedules/calendar_print.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/day_number.h"
#include "common/field_list.h"
#include "common/settings_store.h"
#include "dbserver/ops/schedules/printed_calendar.h"
#include "dbserver/ops/shared/print_list.h"
#include "dbserver/ops/view_status/case_caption.h"
#include "dbserver/ops/view_status/view_status_query.h"
#include "dbserver/runner/request_limits.h"
#include "sql/result_columns.h"
#include "sql/search_conditions.h"
#include "sql/sql_text.h"

namespace qmx {
namespace {

// The labels of Sunday to Saturday, then their cells.
constexpr int32_t kLabelWidth = 10;
constexpr PrintColumn kCalendarColumns[] = {
    {"d1", kLabelWidth}, {"d2", kLabelWidth}, {"d3", kLabelWidth}, {"d4", kLabelWidth},
    {"d5", kLabelWidth}, {"d6", kLabelWidth}, {"d7", kLabelWidth}, {"Sun", kLongText},
    {"Mon", kLongText},  {"Tue", kLongText},  {"Wed", kLongText},  {"Thu", kLongText},
    {"Fri", kLongText},  {"Sat", kLongText},
};
constexpr size_t kFirstCellColumn = 7;

// The request's entries: of the listed kinds, within the dates, of the cases
// of one lawyer or staff member.
SqlCondition CalendarCondition(const OperationRequest& request) {
  SqlCondition where = KindsAndDatesOf(request);
  const std::string person = request.Get("sch_type");
  if (!person.empty()) {
    const SqlText column = person == "lawyer" ? SqlText("B.lawyer") : SqlText("B.nomi");
    where.And({column + " = ?", {SqlParam::Text(request.Get("sch_text"))}});
  }
  return where;
}

CaptionLines WantedCaption(const OperationRequest& request) {
  return {.suit_num = CalendarFlag(request.Get("cSNu")),
          .suit_name = CalendarFlag(request.Get("cSNa")),
          .suit_client = CalendarFlag(request.Get("cCl")),
          .phone = CalendarFlag(request.Get("cClP")),
          .lawyer = CalendarFlag(request.Get("cSL")),
          .nomi = CalendarFlag(request.Get("cSN")),
          .court = CalendarFlag(request.Get("cSC"))};
}

// The cell text of every date that has entries, by the date as stored; the
// entries of a date in the order of the query.
std::map<std::string, std::string> DayCells(TDBUse& db, const OperationRequest& request) {
  const ViewStatusStatement query =
      ViewStatusQuery(request.Get("write_user"), CalendarCondition(request));
  const SqlResult rows = db.Session().Query(query.sql, query.params);
  const CaptionLines wanted = WantedCaption(request);
  std::map<std::string, std::vector<CalendarEntry>> entries;
  for (size_t row = 0; row < rows.rows.size(); ++row) {
    // The stored content splits at exactly the line breaks it was stored with.
    CalendarEntry entry{.kind = ColumnText(rows, row, "kind"),
                        .lines = FieldList::FromText(ColumnText(rows, row, "content")).Lines(),
                        .subject = ColumnText(rows, row, "subject")};
    for (std::string& line : CaseCaption(rows, row, wanted)) entry.lines.push_back(std::move(line));
    entries[ColumnText(rows, row, "view_date")].push_back(std::move(entry));
  }
  std::map<std::string, std::string> cells;
  for (const auto& [date, day_entries] : entries) cells.emplace(date, DayCellText(day_entries));
  return cells;
}

// Every cell is set: a day's entries or the empty cell, which also fills the
// days outside the span in the first and the last week.
std::vector<PrintRow> CalendarRows(const std::vector<CalendarWeek>& weeks,
                                   const std::map<std::string, std::string>& cells) {
  std::vector<PrintRow> rows;
  for (const CalendarWeek& week : weeks) {
    PrintRow& row = rows.emplace_back(kCalendarColumns);
    for (size_t weekday = 0; weekday < week.days.size(); ++weekday) {
      row.Set(weekday, week.labels[weekday]);
      std::string_view cell = kEmptyDayCell;
      if (week.days[weekday]) {
        const auto found = cells.find(FormatDateText(*week.days[weekday]));
        if (found != cells.end()) cell = found->second;
      }
      row.Set(kFirstCellColumn + weekday, cell);
    }
  }
  return rows;
}

}  // namespace

void PrintCalendar(TDBUse& db, const OperationRequest& request) {
  std::vector<PrintRow> rows;
  const std::optional<int32_t> first = ReadDate(request.Get("view_date1"));
  const std::optional<int32_t> last = ReadDate(request.Get("view_date2"));
  if (first && last && *first <= *last) {
    // A row of cells a week: a span of decades is no calendar anyone
    // prints, and would make a result of many megabytes.
    if (int64_t{*last} - *first >= static_cast<int64_t>(kMaxRequestItems)) {
      throw RequestLimitError("a calendar of " + std::to_string(int64_t{*last} - *first + 1) +
                              " days makes more cells than a request may make");
    }
    rows = CalendarRows(CalendarWeeks(*first, *last, ParseBooleanText(request.Get("SunView"))),
                        DayCells(db, request));
  }
  FillPrintTable(db.Table(), kCalendarColumns, rows);
  db.Result().AppendSection(db.Table());
  // The request's fields come back as the print's heading fields, but not
  // the account password that rode along with them.
  FieldList echoed = request;
  while (echoed.Has("Password")) echoed.Set("Password", "");
  db.Answer(echoed.Text());
}

}  // namespace qmx
