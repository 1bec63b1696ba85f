// Statement text is made only of literals, the code's fixed names, quoted
// identifiers and compositions of those: a value that arrives at run time,
// passed where a statement goes, does not compile.
#include "sql/sql_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "dbserver/runner/db_use.h"
#include "dbserver/runner/db_use_isam.h"
#include "sql/isam_store.h"
#include "sql/mysql_session.h"

namespace qmx {
namespace {

// Every place that sends a statement, each on its own, so that a refusal
// says which one would take `Text`. `Text` may be a reference type, to pass
// an lvalue of that exact type.
template <typename Text>
concept Executes = requires(MySqlSession& session, Text text) {
  session.Execute(text);
};
template <typename Text>
concept Queries = requires(MySqlSession& session, Text text) {
  session.Query(text);
};
template <typename Text>
concept StreamsRows = requires(MySqlSession& session, Text text, SqlRowSink& sink) {
  session.Query(text, {}, sink);
};
template <typename Text>
concept QueriesTheStore = requires(IsamStore& store, Text text, SqlRowSink& sink) {
  store.Query(text, {}, sink);
};
template <typename Text>
concept FillsMemoryTables = requires(TDBUse& db, TDBUseIsam& isam, Text text) {
  db.FillTable(text);
  db.AppendQuerySection(text);
  isam.AppendQuerySection(text);
};

template <typename Text>
constexpr bool kTakenEverywhere = Executes<Text>&& Queries<Text>&& StreamsRows<Text>&&
    QueriesTheStore<Text>&& FillsMemoryTables<Text>;
template <typename Text>
constexpr bool kRefusedEverywhere = !Executes<Text> && !Queries<Text> && !StreamsRows<Text> &&
                                    !QueriesTheStore<Text> && !FillsMemoryTables<Text>;

static_assert(kTakenEverywhere<const char (&)[9]>);  // a literal
static_assert(kTakenEverywhere<SqlFixed>);
static_assert(kTakenEverywhere<SqlText>);

static_assert(kRefusedEverywhere<std::string>);
static_assert(kRefusedEverywhere<const std::string&>);
static_assert(kRefusedEverywhere<std::string_view>);
static_assert(kRefusedEverywhere<const char*>);
static_assert(kRefusedEverywhere<char (&)[9]>);  // a buffer filled at run time

static_assert(!std::is_constructible_v<SqlText, std::string>);
static_assert(!std::is_constructible_v<SqlText, std::string_view>);
static_assert(!std::is_constructible_v<SqlText, const char*>);
static_assert(!std::is_constructible_v<SqlText, char (&)[9]>);
static_assert(!std::is_constructible_v<SqlFixed, std::string>);
static_assert(!std::is_constructible_v<SqlFixed, std::string_view>);
static_assert(!std::is_constructible_v<SqlFixed, const char*>);
static_assert(!std::is_constructible_v<SqlFixed, char (&)[9]>);

// The two ways for a name or value from outside the code.
static_assert(std::is_same_v<decltype(QuoteIdentifier(std::declval<std::string>())), SqlText>);
static_assert(std::is_same_v<decltype(std::declval<const MySqlSession&>().QuoteLiteral(
                                 std::declval<std::string>())),
                             SqlText>);

TEST(SqlText, ComposesByteForByteWithIdentifiersQuoted) {
  constexpr SqlFixed kTable = "tbl_user";
  SqlText text = "select * from " + kTable;
  text += " join " + QuoteIdentifier("a`b") + " on 1";
  EXPECT_EQ(text.str(), "select * from tbl_user join `a``b` on 1");
}

TEST(SqlText, CountsOnlyTheMarkersOutsideQuotesAndComments) {
  const struct {
    SqlText sql;
    size_t markers;
  } cases[] = {
      {"select 1", 0},
      {"select ?, ? from t where a = ?", 3},
      {"select '?', \"?\", `?` from t where a = ?", 1},
      {"select 'it''s ?', 'a\\'?' , ?", 1},
      {"select ? -- ?\n, ? # ?\n, ? /* ? */ , ?", 4},
      {"select 5--?", 1},  // "--" without a space opens no comment
      {"select '?", 0},    // an unclosed quote runs to the end
  };
  for (const auto& [sql, markers] : cases)
    EXPECT_EQ(CountParameterMarkers(sql), markers) << sql.str();
}

}  // namespace
}  // namespace qmx
