// Statement text as a type of its own. Text enters a statement only as a
// literal written in the code, a name from one of the code's fixed tables, an
// identifier quoted by QuoteIdentifier, a settings value quoted by
// MySqlSession::QuoteLiteral, or a composition of those; a value that arrives
// at run time (a request field, a key, a search text) has no way in and is
// bound as a parameter instead. Passing one as statement text does not compile.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace qmx {

class MySqlSession;

// A name or piece of statement text written in the code, for constexpr
// tables of table and column names; only a literal makes one.
class SqlFixed {
 public:
  constexpr SqlFixed() = default;
  template <size_t N>
  consteval SqlFixed(const char (&literal)[N]) : text_(literal) {}
  // A filled buffer is no literal.
  template <size_t N>
  SqlFixed(char (&)[N]) = delete;

  constexpr std::string_view view() const { return text_; }
  friend constexpr bool operator==(SqlFixed a, SqlFixed b) { return a.view() == b.view(); }

 private:
  std::string_view text_;
};

// The text of a statement or of a piece of one, as it goes to the server.
class SqlText {
 public:
  SqlText() = default;
  template <size_t N>
  SqlText(const char (&literal)[N]) : text_(literal) {}
  template <size_t N>
  SqlText(char (&)[N]) = delete;
  SqlText(SqlFixed fixed) : text_(fixed.view()) {}

  SqlText& operator+=(const SqlText& more) {
    text_ += more.text_;
    return *this;
  }

  // The text as the server receives it.
  const std::string& str() const { return text_; }
  bool empty() const { return text_.empty(); }

 private:
  friend SqlText QuoteIdentifier(std::string_view name);
  // For MySqlSession::QuoteLiteral, which quotes through the connection.
  friend class MySqlSession;
  explicit SqlText(std::string text) : text_(std::move(text)) {}

  std::string text_;
};

// At namespace scope, so that a literal or a SqlFixed on either side converts.
inline SqlText operator+(SqlText head, const SqlText& tail) {
  head += tail;
  return head;
}

// `name` as a quoted identifier: in backticks, inner backticks doubled, so
// that a database or table name taken from a request stays one identifier.
SqlText QuoteIdentifier(std::string_view name);

// The parameter markers ("?") of the statement, those inside quoted strings,
// quoted identifiers and comments not counted.
size_t CountParameterMarkers(const SqlText& sql);

}  // namespace qmx
