// The MySQL session against a real server: how it connects, what its errors
// carry, and bytes through bound parameters and quoted literals.
#include "sql/mysql_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/codepage.h"
#include "private_mariadb.h"
#include "sql/sql_text.h"

namespace qmx {
namespace {

constexpr SqlFixed kDatabase = "qmx_session";

// Gives every test a fresh database and a connected session. No test selects that database, so
// table names are qualified with kDatabase.
class MySqlSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = testing::LoadPrivateMariaDb();
    session_.Connect(Root(server_.host));
    // Clears what a run that ended before TearDown may have left; otherwise create database would
    // fail on the existing name.
    session_.Execute("drop database if exists " + kDatabase);
    session_.Execute("create database " + kDatabase);
  }
  void TearDown() override { session_.Execute("drop database if exists " + kDatabase); }

  // Fills in both the port and the socket, so the host alone decides which of the two a connection
  // takes.
  MySqlTarget Root(const std::string& host) const {
    return {host, server_.port, server_.socket, "root", server_.root_password, ""};
  }

  // Reads the first column of the first row. A row count other than one is a non-fatal failure, so
  // the caller goes on with "" or the first row. SQL NULL comes back as "(null)", which keeps it
  // apart from an empty string.
  std::string One(MySqlSession& session, const SqlText& sql) {
    const SqlResult result = session.Query(sql);
    EXPECT_EQ(result.rows.size(), 1u) << sql.str();
    return result.rows.empty() ? "" : result.rows[0][0].value_or("(null)");
  }

  testing::PrivateMariaDb server_;
  MySqlSession session_;
};

TEST_F(MySqlSessionTest, LocalhostInAnyCaseConnectsThroughTheSocket) {
  EXPECT_EQ(One(session_, "select current_user()"), "root@127.0.0.1");
  for (const std::string host : {"localhost", "LocalHost"}) {
    MySqlTarget target = Root(host);
    target.port = 1;  // ignored on the socket
    MySqlSession local;
    local.Connect(target);
    EXPECT_EQ(One(local, "select current_user()"), "root@localhost") << host;
    EXPECT_EQ(One(local, "select @@character_set_client"), "euckr") << host;
    EXPECT_EQ(One(local, "select @@character_set_results"), "euckr") << host;
  }
}

TEST_F(MySqlSessionTest, ErrorsCarryTheServersNumber) {
  // Reduces each outcome to one number. Having no exception gives ~0u rather than 0, because 0 is
  // itself an expected code below. Exceptions of other types pass through and fail the test.
  const auto code_of = [](auto&& action) -> unsigned {
    try {
      action();
    } catch (const MySqlError& error) {
      return error.code;
    }
    return ~0u;
  };
  MySqlTarget wrong = Root(server_.host);
  wrong.password = "wrong";
  MySqlSession refused;
  EXPECT_EQ(code_of([&] { refused.Connect(wrong); }), 1045u);  // access denied
  EXPECT_FALSE(refused.Connected());
  EXPECT_EQ(code_of([&] { session_.Query("select * from qmx_session.no_such_table"); }), 1146u);
  EXPECT_EQ(code_of([&] { session_.Execute("select ?", {}); }), 1064u);  // text protocol
  const SqlParam one[] = {SqlParam::Integer(1)};
  // Code 0 marks an error that carries no server number, here a mismatch in the value count and
  // below a query on a session that never connected.
  EXPECT_EQ(code_of([&] { session_.Query("select ?, ?", one); }), 0u);  // two wanted, one given
  MySqlSession closed;
  EXPECT_EQ(code_of([&] { closed.Query("select 1"); }), 0u);
}

// A statement is prepared and executed in one go: one whose markers do not
// match its values fails without having changed anything.
TEST_F(MySqlSessionTest, AStatementWithTheWrongNumberOfValuesChangesNothing) {
  session_.Execute("create table " + kDatabase + ".tbl_count (a int, b int)");
  const SqlText insert = "insert into " + kDatabase + ".tbl_count values (?, ?)";
  const SqlParam one[] = {SqlParam::Integer(1)};
  const SqlParam three[] = {SqlParam::Integer(1), SqlParam::Integer(2), SqlParam::Integer(3)};
  // Two markers are tried with one value too few and one too many; the Query below does the same
  // on the reading path. The count of 0 afterwards shows that neither insert stored a row.
  EXPECT_THROW(session_.Execute(insert, one), MySqlError);
  EXPECT_THROW(session_.Execute(insert, three), MySqlError);
  EXPECT_THROW(session_.Query("select ?", three), MySqlError);
  EXPECT_EQ(One(session_, "select count(*) from " + kDatabase + ".tbl_count"), "0");
  // The session is still usable afterwards.
  const SqlParam two[] = {SqlParam::Integer(1), SqlParam::Integer(2)};
  EXPECT_EQ(session_.Execute(insert, two), 1u);
}

TEST_F(MySqlSessionTest, ParametersAndLiteralsCarryBytesUnchanged) {
  session_.Execute("create table " + kDatabase +
                   ".tbl_probe (id int, name varchar(40), amount double, note text)");
  // The second text starts with a syllable that code page 949 has but plain KS X 1001 lacks. The
  // third needs escaping inside a literal, and the explicit length 8 keeps the bytes after the
  // embedded NUL.
  const std::vector<std::string> texts = {Ko("홍길동 변호사"), Ko("똠방각하"), "it's \\ \"quoted\"",
                                          std::string("nul\0byte", 8)};
  const SqlText insert = "insert into " + kDatabase + ".tbl_probe values (?, ?, ?, ?)";
  for (size_t i = 0; i < texts.size(); ++i) {
    // The index i serves as id and gives the amount, so rows 0 to 3 hold 0, 1.5, 3 and 4.5, the
    // list checked below in the same order.
    const SqlParam row[] = {SqlParam::Integer(static_cast<int64_t>(i)), SqlParam::Text(texts[i]),
                            SqlParam::Double(1.5 * static_cast<double>(i)), SqlParam::Null()};
    EXPECT_EQ(session_.Execute(insert, row), 1u);
  }
  const SqlResult rows =
      session_.Query("select id, name, amount, note from " + kDatabase + ".tbl_probe order by id");
  ASSERT_EQ(rows.rows.size(), texts.size());
  const std::vector<std::string> amounts = {"0", "1.5", "3", "4.5"};
  // The column was selected as "name", so this lookup must ignore case; it is the second of four,
  // hence index 1.
  EXPECT_EQ(rows.ColumnIndex("NAME"), 1u);
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(rows.rows[i][1], texts[i]) << i;
    EXPECT_EQ(rows.rows[i][2], amounts[i]) << i;  // shortest exact decimal form
    EXPECT_EQ(rows.rows[i][3], std::nullopt) << i;
    EXPECT_EQ(One(session_, "select " + session_.QuoteLiteral(texts[i])), texts[i]) << i;
  }
  // Ids run from 0 to 3, so the condition meets rows 2 and 3. Their note was NULL and really
  // changes, so matched and changed rows both come to 2.
  EXPECT_EQ(session_.Execute("update " + kDatabase + ".tbl_probe set note = 'x' where id >= 2"),
            2u);
}

}  // namespace
}  // namespace qmx
