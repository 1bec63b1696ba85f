/*
 * Turns lists, search texts and keys into condition text with one "?" per value, pushing the
 * values in the same order so that markers and parameters stay matched when pieces are joined.
 * Percent lists are split first and then go through AnyOf, while search texts pass LikeLiteral
 * before the wildcard "%" is added. An empty condition means no restriction, whereas InList
 * without keys gives one that is false for every row.
 */
#include "sql/search_conditions.h"

namespace qmx {
namespace {

// The escape character of every LIKE here: one that needs no escaping inside
// a string literal in any SQL mode and is no trail byte of code page 949, so
// that escaping byte by byte never splits a Korean letter.
constexpr char kLikeEscape = '!';
constexpr SqlFixed kLikeOperator(" like ? escape '!'");

enum class EntryMatch { kEquals, kBeginsWith };

// "(column = ? or column = ? ...)" (or "like" with the entry as a prefix)
// over the non-empty entries.
SqlCondition AnyOf(const SqlText& column, std::span<const std::string_view> entries,
                   EntryMatch match) {
  SqlCondition condition;
  for (std::string_view entry : entries) {
    // An empty entry under kBeginsWith would become the bare pattern "%", which matches every
    // value that is not NULL.
    if (entry.empty()) continue;
    condition.text += condition.text.empty() ? SqlFixed("(") : SqlFixed(" or ");
    condition.text += column;
    if (match == EntryMatch::kEquals) {
      condition.text += " = ?";
      condition.params.push_back(SqlParam::Text(entry));
    } else {
      condition.text += kLikeOperator;
      condition.params.push_back(SqlParam::Text(LikeLiteral(entry) + "%"));
    }
  }
  // "and" binds tighter than "or", so without the parentheses a piece joined later would apply to
  // the last entry alone.
  if (!condition.text.empty()) condition.text += ")";
  return condition;
}

}  // namespace

std::string LikeLiteral(std::string_view text) {
  std::string literal;
  literal.reserve(text.size());
  for (char c : text) {
    // The escape character is escaped too: "5%_a!" becomes "5!%!_a!!".
    if (c == kLikeEscape || c == '%' || c == '_') literal += kLikeEscape;
    literal += c;
  }
  return literal;
}

std::vector<std::string_view> PercentEntries(std::string_view list) {
  std::vector<std::string_view> entries;
  if (list.empty()) return entries;
  // Only one final "%" goes: "A%B%" gives A and B, "A%%" gives A and an empty entry, and "%" alone
  // gives one empty entry.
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
  return AnyOf(column, entries, EntryMatch::kEquals);
}

SqlCondition BeginsWithOneOf(const SqlText& column, std::span<const std::string_view> entries) {
  return AnyOf(column, entries, EntryMatch::kBeginsWith);
}

SqlCondition Contains(const SqlText& column, std::string_view text) {
  return {column + kLikeOperator, {SqlParam::Text("%" + LikeLiteral(text) + "%")}};
}

SqlCondition BeginsWith(const SqlText& column, std::string_view text) {
  return {column + kLikeOperator, {SqlParam::Text(LikeLiteral(text) + "%")}};
}

SqlCondition KindListCondition(const SqlText& column, std::string_view list, size_t all_from,
                               KindMatch match) {
  const std::vector<std::string_view> entries = PercentEntries(list);
  // Empty entries count towards the limit: with all_from 3, "A%%B" has three entries and gives no
  // condition.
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
  // MySQL rejects "in ()" as a syntax error, so no keys needs a text of its own.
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
