#include "dbserver/ops/schedules/schedule_search.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/number_format.h"
#include "dbserver/ops/shared/visibility_filter.h"
#include "sql/search_conditions.h"
#include "sql/sql_text.h"

namespace qmx {
namespace {

// The text codes of the search screen: the text stands anywhere in the
// subject or in the content.
constexpr SearchCode kTextCodes[] = {
    {"AA", "subject"},
    {"AB", "content"},
};

// The request fields of the search's inclusive date bounds.
struct DateBounds {
  std::string_view from;
  std::string_view to;
};

DateBounds SearchBounds(DatedItemKind kind) {
  if (kind == DatedItemKind::kAppointment) return {"sch_date1", "sch_date2"};
  return {"anni_date1", "anni_date2"};
}

SqlCondition TextCondition(const std::string& code, const std::string& text) {
  std::optional<SqlCondition> condition = CodedCondition(kTextCodes, code, text);
  if (!condition) throw std::invalid_argument("unknown search code \"" + code + "\"");
  return *condition;
}

}  // namespace

void FindScheduleRows(TDBUse& db, const OperationRequest& request, DatedItemKind kind) {
  const DatedItemFacts& facts = Facts(kind);
  const DateBounds bounds = SearchBounds(kind);
  SqlCondition where;
  const std::string from = request.Get(bounds.from);
  const std::string to = request.Get(bounds.to);
  // Bounds inclusive and compared as text, as the dates are stored.
  if (!from.empty() && !to.empty()) {
    where.And({facts.date + " between ? and ?", {SqlParam::Text(from), SqlParam::Text(to)}});
  }
  const int64_t count = WholeNumber(request.Get("schCnt")).value_or(0);
  for (int n = 1; n <= count; ++n)
    where.And(TextCondition(request.GetEntry("sch_type", n), request.GetEntry("sch_text", n)));
  where.And(VisibilityFilter(db.Session(), request.Get("write_user"), VisibilityList::kSchedules));
  db.AppendQuerySection("select * from " + facts.table + " where " + where.text, where.params);
  db.Answer();
}

}  // namespace qmx
