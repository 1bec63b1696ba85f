// Kept sessions against a real server: a session handed back and taken again
// is the same connection with nothing of the previous request left in it; one
// the server ended is replaced before the caller runs a statement; the pool
// keeps at most its cap and closes what stays idle.
#include "sql/mysql_session_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "private_mariadb.h"
#include "sql/sql_text.h"

namespace qmx {
namespace {

using namespace std::chrono_literals;

// Drives MySqlSessionPool with sessions taken by Acquire and moved back by Release, and tells
// connections apart by the server's connection_id(). A separate session, admin_, never enters a
// pool; it prepares the database and looks at the server from outside. The pools and the sessions
// borrowed from them are locals of the tests, so they are gone before TearDown drops the database.
constexpr SqlFixed kDatabase = "qmx_pool";

class MySqlSessionPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = testing::LoadPrivateMariaDb();
    admin_.Connect(Target(""));
    admin_.Execute("drop database if exists " + kDatabase);
    admin_.Execute("create database " + kDatabase);
    // InnoDB is named because the rollback check needs a transactional table; in another engine
    // the inserted row could stay.
    admin_.Execute("create table " + kDatabase + ".t (v int) engine=InnoDB");
  }
  void TearDown() override { admin_.Execute("drop database if exists " + kDatabase); }

  MySqlTarget Target(const std::string& database) const {
    return {server_.host, server_.port, server_.socket, "root", server_.root_password, database};
  }

  // Gives the first column of the first row, with distinct texts for an empty result and for a
  // null, so that neither passes for a value.
  static std::string One(MySqlSession& session, const SqlText& sql) {
    const SqlResult result = session.Query(sql);
    return result.rows.empty() ? "(no row)" : result.rows[0][0].value_or("(null)");
  }

  testing::PrivateMariaDb server_;
  MySqlSession admin_;
};

TEST_F(MySqlSessionPoolTest, AKeptSessionIsTheSameConnectionWithNothingLeftInIt) {
  MySqlSessionPool pool({4, 60s});
  std::unique_ptr<MySqlSession> first = pool.Acquire(Target(std::string(kDatabase.view())));
  const std::string connection = One(*first, "select connection_id()");
  first->Execute("set @left_behind = 1");
  first->Execute("create temporary table scratch (v int)");
  // Left open on purpose: the session goes back with an uncommitted row and a changed character
  // set.
  first->Execute("start transaction");
  first->Execute("insert into t values (7)");
  first->Execute("set names latin1");
  pool.Release(std::move(first));
  EXPECT_EQ(pool.IdleCount(), 1u);

  std::unique_ptr<MySqlSession> again = pool.Acquire(Target(std::string(kDatabase.view())));
  EXPECT_EQ(pool.IdleCount(), 0u);
  EXPECT_EQ(One(*again, "select connection_id()"), connection);
  EXPECT_EQ(One(*again, "select @left_behind"), "(null)");
  EXPECT_EQ(One(*again, "select count(*) from information_schema.tables"
                        " where table_name = 'scratch' and table_type = 'TEMPORARY'"),
            "0");
  // The direct proof that the temporary table is gone: on a connection that still had it, this
  // insert would succeed.
  EXPECT_THROW(again->Execute("insert into scratch values (1)"), MySqlError);
  EXPECT_EQ(One(*again, "select @@character_set_client"), "euckr");
  EXPECT_EQ(One(*again, "select @@character_set_results"), "euckr");
  EXPECT_EQ(One(*again, "select database()"), kDatabase.view());
  // Asked over admin_, where a row committed on the way back into the pool would be counted.
  EXPECT_EQ(One(admin_, "select count(*) from " + kDatabase + ".t"), "0");  // rolled back
}

TEST_F(MySqlSessionPoolTest, SessionsOfOtherTargetsOrPasswordsAreNotHandedOut) {
  MySqlSessionPool pool({4, 60s});
  std::unique_ptr<MySqlSession> kept = pool.Acquire(Target(std::string(kDatabase.view())));
  const std::string connection = One(*kept, "select connection_id()");
  pool.Release(std::move(kept));

  // Differs from the kept session's target in the database alone.
  std::unique_ptr<MySqlSession> other = pool.Acquire(Target(""));
  EXPECT_NE(One(*other, "select connection_id()"), connection);
  MySqlTarget wrong = Target(std::string(kDatabase.view()));
  // The kept session has already logged in, so a match that ignored the password would hand it
  // out. A new login has to be tried instead, and the server refuses it. The kept session stays
  // idle through both requests.
  wrong.password += "x";
  EXPECT_THROW(pool.Acquire(wrong), MySqlError);
  EXPECT_EQ(pool.IdleCount(), 1u);
}

TEST_F(MySqlSessionPoolTest, ASessionTheServerEndedIsReplacedBeforeUse) {
  MySqlSessionPool pool({4, 60s});
  std::unique_ptr<MySqlSession> kept = pool.Acquire(Target(""));
  const std::string connection = One(*kept, "select connection_id()");
  pool.Release(std::move(kept));
  testing::MysqlConnection killer = testing::ConnectAsRoot(server_);
  ASSERT_EQ(mysql_query(killer.get(), ("kill " + connection).c_str()), 0);
  // The server ends the connection on its own time.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  // Waits until the connection has left the process list, for 5 s at most, so that Acquire meets a
  // session that is really dead.
  while (One(admin_, "select count(*) from information_schema.processlist where id = " +
                         admin_.QuoteLiteral(connection)) != "0" &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);

  std::unique_ptr<MySqlSession> fresh = pool.Acquire(Target(""));
  EXPECT_NE(One(*fresh, "select connection_id()"), connection);
  EXPECT_EQ(One(*fresh, "select @@character_set_client"), "euckr");
}

TEST_F(MySqlSessionPoolTest, KeepsAtMostItsCapAndClosesIdleSessions) {
  MySqlSessionPool pool({2, 300ms});
  std::vector<std::unique_ptr<MySqlSession>> sessions;
  // All three are out at the same time, so the cap of 2 does not limit borrowing; it takes effect
  // when the third comes back.
  for (int i = 0; i < 3; ++i) sessions.push_back(pool.Acquire(Target("")));
  for (std::unique_ptr<MySqlSession>& session : sessions) pool.Release(std::move(session));
  EXPECT_EQ(pool.IdleCount(), 2u);

  const auto deadline = std::chrono::steady_clock::now() + 5s;
  // Only IdleCount is called here, so the sessions must go without another Acquire or Release. The
  // 5 s leave ample room over the 300 ms limit.
  while (pool.IdleCount() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(20ms);
  EXPECT_EQ(pool.IdleCount(), 0u);
}

}  // namespace
}  // namespace qmx
