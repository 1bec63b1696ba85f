// Pieces of search conditions that the list and search operations assemble:
// every value a bound parameter, never part of the statement's text. A search
// text matches as it is written: "%" and "_" in it are no wildcards, and a
// backslash is an ordinary character.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sql/sql_condition.h"
#include "sql/sql_text.h"

namespace qmx {

// The entries of a "%"-separated list; a final "%" ends the last entry rather
// than starting an empty one.
std::vector<std::string_view> PercentEntries(std::string_view list);

// `column` equal to one of the non-empty entries, in parentheses; no
// condition when every entry is empty.
SqlCondition EqualsOneOf(const SqlText& column, std::span<const std::string_view> entries);
// `column` beginning with one of the non-empty entries, in parentheses.
SqlCondition BeginsWithOneOf(const SqlText& column, std::span<const std::string_view> entries);

// `text` with the pattern characters of LIKE ("%", "_" and the escape
// character "!" of these conditions) escaped, so that it matches only itself.
std::string LikeLiteral(std::string_view text);

// `column` holding `text` anywhere / at its start.
SqlCondition Contains(const SqlText& column, std::string_view text);
SqlCondition BeginsWith(const SqlText& column, std::string_view text);

// A "%" list of kinds: no condition when it names `all_from` entries or more
// (0: no such limit), else `column` matching one of its non-empty entries.
enum class KindMatch { kEquals, kBeginsWith };
SqlCondition KindListCondition(const SqlText& column, std::string_view list, size_t all_from,
                               KindMatch match);

// A search code of a search screen and the column it searches.
struct SearchCode {
  std::string_view code;
  SqlFixed column;
  bool begins = false;  // the column begins with the text; otherwise contains it
};

// The condition of `code` with `text`; nothing when `codes` lacks the code.
std::optional<SqlCondition> CodedCondition(std::span<const SearchCode> codes, std::string_view code,
                                           std::string_view text);

// `column` equal to one of `keys`; a condition that matches nothing when
// there are none.
SqlCondition InList(const SqlText& column, std::span<const std::string> keys);

}  // namespace qmx
