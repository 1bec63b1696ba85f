#include "sql/search_conditions.h"

namespace qmx {
namespace {

// "(column <op> ? or column <op> ? ...)" over the non-empty entries, each
// bound as `prefix` + entry + `suffix`.
SqlCondition AnyOf(const SqlText& column, SqlFixed op, std::span<const std::string_view> entries,
                   std::string_view suffix) {
  SqlCondition condition;
  for (std::string_view entry : entries) {
    if (entry.empty()) continue;
    condition.text += condition.text.empty() ? SqlFixed("(") : SqlFixed(" or ");
    condition.text += column + " " + op + " ?";
    condition.params.push_back(SqlParam::Text(std::string(entry) + std::string(suffix)));
  }
  if (!condition.text.empty()) condition.text += ")";
  return condition;
}

}  // namespace

std::vector<std::string_view> PercentEntries(std::string_view list) {
  std::vector<std::string_view> entries;
  if (list.empty()) return entries;
  if (list.back() == '%') list.remove_suffix(1);
  size_t start = 0;
  while (true) {
    const size_t end = list.find('%', start);
    entries.push_back(list.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return entries;
    start = end + 1;
  }
}

SqlCondition EqualsOneOf(const SqlText& column, std::span<const std::string_view> entries) {
  return AnyOf(column, "=", entries, "");
}

SqlCondition BeginsWithOneOf(const SqlText& column, std::span<const std::string_view> entries) {
  return AnyOf(column, "like", entries, "%");
}

SqlCondition Contains(const SqlText& column, std::string_view text) {
  return {column + " like ?", {SqlParam::Text("%" + std::string(text) + "%")}};
}

SqlCondition BeginsWith(const SqlText& column, std::string_view text) {
  return {column + " like ?", {SqlParam::Text(std::string(text) + "%")}};
}

SqlCondition KindListCondition(const SqlText& column, std::string_view list, size_t all_from,
                               KindMatch match) {
  const std::vector<std::string_view> entries = PercentEntries(list);
  if (all_from != 0 && entries.size() >= all_from) return {};
  return match == KindMatch::kEquals ? EqualsOneOf(column, entries)
                                     : BeginsWithOneOf(column, entries);
}

std::optional<SqlCondition> CodedCondition(std::span<const SearchCode> codes, std::string_view code,
                                           std::string_view text) {
  for (const SearchCode& known : codes) {
    if (known.code == code)
      return known.begins ? BeginsWith(known.column, text) : Contains(known.column, text);
  }
  return std::nullopt;
}

SqlCondition InList(const SqlText& column, std::span<const std::string> keys) {
  if (keys.empty()) return {"1 = 0", {}};
  SqlCondition condition{column + " in (", {}};
  for (const std::string& key : keys) {
    condition.text += condition.params.empty() ? SqlFixed("?") : SqlFixed(", ?");
    condition.params.push_back(SqlParam::Text(key));
  }
  condition.text += ")";
  return condition;
}

}  // namespace qmx
