/*
 * Turns the coded search fields of a request into SQL conditions whose values are bound as
 * parameters. A code is looked up in one of the constant tables below, which supply the column
 * name or the stored value. BooksSearchCondition joins the partial conditions with And, where an
 * empty condition stands for no restriction. SuitPickCondition instead builds a single condition,
 * chosen by sch_kind.
 */
#include "dbserver/ops/register/register_search.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/codepage.h"
#include "common/number_format.h"
#include "sql/search_conditions.h"
#include "sql/sql_text.h"

namespace qmx {
namespace {

// A code and the value (UTF-8) that it stands for.
struct CodedValue {
  std::string_view code;
  std::string_view value;
};

constexpr CodedValue kKinds[] = {{"AB", "수령"}, {"AC", "발송"}, {"AD", "제출"}};
constexpr CodedValue kDocumentKinds[] = {{"AB", "송무"}, {"AC", "기타"}};

// The column is fixed SQL text because a column name cannot be bound as a parameter.
struct CodedColumn {
  std::string_view code;
  SqlFixed column;
};

constexpr CodedColumn kDateColumns[] = {{"AB", "books_date"}, {"AC", "act_date"}};

constexpr SearchCode kTextColumns[] = {{"AA", "organ"}, {"AB", "subject"}, {"AC", "content"}};

// The pick-list's kinds 1 to 3: a side or the name of the case holds the text.
constexpr SearchCode kPickColumns[] = {
    {"1", "suit_client"}, {"2", "suit_other"}, {"3", "suit_name"}};

std::optional<std::string_view> CodedText(std::span<const CodedValue> codes,
                                          std::string_view code) {
  // No match gives nullopt and leaves the outcome to the caller: KindCondition drops its
  // condition, DocumentKindCondition throws.
  for (const CodedValue& coded : codes) {
    if (coded.code == code) return coded.value;
  }
  return std::nullopt;
}

SqlCondition KindCondition(const std::string& code) {
  const std::optional<std::string_view> kind = CodedText(kKinds, code);
  if (!kind) return {};
  return {"kind = ?", {SqlParam::Text(Ko(*kind))}};
}

SqlCondition DocumentKindCondition(const std::string& code) {
  // AA places no restriction, while AC gives kind_doc = ? bound to 기타. An empty code is not AA and
  // throws.
  if (code == "AA") return {};
  const std::optional<std::string_view> kind = CodedText(kDocumentKinds, code);
  if (!kind) throw UnknownRegisterCode("unknown document kind \"" + code + "\"");
  return {"kind_doc = ?", {SqlParam::Text(Ko(*kind))}};
}

SqlCondition MethodCondition(const OperationRequest& request) {
  const std::vector<std::string> methods = request.ListEntries("method");
  // These views point into the strings of methods, which must therefore outlive the call below.
  const std::vector<std::string_view> entries(methods.begin(), methods.end());
  return EqualsOneOf("method", entries);
}

// Bounds are inclusive and compared as text, as the date columns are text.
SqlCondition DateCondition(const FieldList& request) {
  const std::string code = request.Get("book_date");
  if (code == "AA") return {};
  for (const CodedColumn& coded : kDateColumns) {
    if (code != coded.code) continue;
    // The parameters follow the order of the question marks, lower bound first; with the bounds
    // swapped, between matches no row.
    return {coded.column + " between ? and ?",
            {SqlParam::Text(request.Get("book_date1")), SqlParam::Text(request.Get("book_date2"))}};
  }
  throw UnknownRegisterCode("unknown date kind \"" + code + "\"");
}

SqlCondition TextCondition(const std::string& code, std::string_view text) {
  std::optional<SqlCondition> condition = CodedCondition(kTextColumns, code, text);
  if (!condition) throw UnknownRegisterCode("unknown text code \"" + code + "\"");
  return *condition;
}

}  // namespace

SqlCondition BooksSearchCondition(const OperationRequest& request) {
  SqlCondition where = KindCondition(request.Get("kind"));
  where.And(DocumentKindCondition(request.Get("kind_doc")));
  where.And(MethodCondition(request));
  where.And(DateCondition(request));
  // A schCnt that is no whole number counts as 0 and adds no text condition. Entries are numbered
  // from 1, so a count of 2 reads the pairs 1 and 2.
  const int64_t count = WholeNumber(request.Get("schCnt")).value_or(0);
  for (int n = 1; n <= count; ++n)
    where.And(TextCondition(request.GetEntry("sch_type", n), request.GetEntry("sch_text", n)));
  return where;
}

SqlCondition SuitPickCondition(const OperationRequest& request) {
  const std::string text = request.Get("sch_kind");
  const std::optional<int64_t> kind = text.empty() ? std::optional<int64_t>(0) : WholeNumber(text);
  // An empty optional does not equal 0, so a sch_kind that is no number skips this branch, leaves
  // condition unset and ends in the throw below.
  if (kind == 0) {
    return {"sn_year = ? and sn_gubn = ? and sn_num = ?",
            {SqlParam::Text(request.Get("sn_year")), SqlParam::Text(request.Get("sn_gubn")),
             SqlParam::Text(request.Get("sn_num"))}};
  }
  std::optional<SqlCondition> condition;
  if (kind)
    condition = CodedCondition(kPickColumns, std::to_string(*kind), request.Get("sch_text"));
  if (!condition) throw UnknownRegisterCode("unknown case pick kind \"" + text + "\"");
  return *condition;
}

}  // namespace qmx
