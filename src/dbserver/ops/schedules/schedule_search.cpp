#include "dbserver/ops/schedules/schedule_search.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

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

SqlCondition TextCondition(const std::string& code, const std::string& text) {
  std::optional<SqlCondition> condition = CodedCondition(kTextCodes, code, text);
  if (!condition) throw std::invalid_argument("unknown search code \"" + code + "\"");
  return *condition;
}

}  // namespace

void FindScheduleRows(TDBUse& db, const OperationRequest& request, ScheduleKind kind) {
  const ScheduleKindFacts& facts = Facts(kind);
  SqlCondition where;
  const std::string from = request.Get(facts.from_field);
  const std::string to = request.Get(facts.to_field);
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
