#include "dbserver/ops/cases/suit_search.h"

#include <string>
#include <string_view>
#include <vector>

#include "common/codepage.h"
#include "common/number_format.h"
#include "dbserver/ops/dated_items/dated_item_kinds.h"
#include "sql/search_conditions.h"
#include "sql/sql_text.h"

namespace qmx {
namespace {

// A date kind that looks at items hanging off the case: the case qualifies
// when one of them has its date within the bounds (and, when asked, its
// subject column holds the kind).
struct DatedRows {
  std::string_view code;
  DatedItemKind kind;
};

constexpr DatedRows kDatedRows[] = {
    {"BA", DatedItemKind::kDeadline},
    {"CA", DatedItemKind::kHearing},
    {"DA", DatedItemKind::kProgressEntry},
};

// A search code and what it stands for: a column, or a status in UTF-8.
struct CodedValue {
  std::string_view code;
  std::string_view value;
};

constexpr CodedValue kStatuses[] = {{"AB", "진행"}, {"AC", "종결"}, {"AD", "보류"}};

constexpr SearchCode kTextColumns[] = {
    {"AA", "A.suit_client"}, {"AB", "A.suit_other"}, {"AC", "A.suit_num"},     {"AD", "A.lawyer"},
    {"AE", "A.nomi"},        {"AF", "A.suit_name"},  {"AG", "A.control_suit"},
};

// The five categories: a list that names as many means every kind.
constexpr size_t kAllCategories = 5;

// Bounds are inclusive and compared as text, as the date columns are text.
SqlCondition DateCondition(const FieldList& request) {
  const std::string code = request.Get("suit_date");
  const SqlParam from = SqlParam::Text(request.Get("suit_date1"));
  const SqlParam to = SqlParam::Text(request.Get("suit_date2"));
  if (code == "AA") return {};
  if (code == "AB") return {"A.suim_dt between ? and ?", {from, to}};
  for (const DatedRows& coded : kDatedRows) {
    if (code != coded.code) continue;
    const DatedItemFacts& rows = Facts(coded.kind);
    // Exists rather than a join: each case stays one row however many of
    // its rows match.
    SqlCondition condition{"exists (select 1 from " + rows.table +
                               " D where D.suit_key = A.suit_key and D." + rows.date +
                               " between ? and ?",
                           {from, to}};
    const std::string kind = request.Get("dtkind");
    if (!kind.empty()) {
      condition.text += " and D." + rows.subject + " = ?";
      condition.params.push_back(SqlParam::Text(kind));
    }
    condition.text += ")";
    return condition;
  }
  throw UnknownSearchCode("unknown date kind \"" + code + "\"");
}

SqlCondition StatusCondition(const std::string& code) {
  if (code == "AA") return {};
  for (const CodedValue& coded : kStatuses) {
    if (code == coded.code) return {"A.suit_status = ?", {SqlParam::Text(Ko(coded.value))}};
  }
  throw UnknownSearchCode("unknown status code \"" + code + "\"");
}

SqlCondition TextCondition(const std::string& code, std::string_view text) {
  std::optional<SqlCondition> condition = CodedCondition(kTextColumns, code, text);
  if (!condition) throw UnknownSearchCode("unknown text code \"" + code + "\"");
  return *condition;
}

}  // namespace

SqlCondition SuitSearchCondition(const FieldList& request) {
  SqlCondition where = DateCondition(request);
  // The kind codes begin with their category's prefix.
  where.And(KindListCondition("A.suit_kind_code", request.Get("suit_kind"), kAllCategories,
                              KindMatch::kBeginsWith));
  where.And(StatusCondition(request.Get("suit_status")));
  const int64_t count = WholeNumber(request.Get("schCnt")).value_or(0);
  for (int n = 1; n <= count; ++n)
    where.And(TextCondition(request.GetEntry("sch_type", n), request.GetEntry("sch_text", n)));
  return where;
}

}  // namespace qmx
