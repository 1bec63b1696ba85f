// The logins that DsQMX answered with "LogOn", as the message server asks
// for them through DsQMX's window.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "central_registry.h"
#include "common/field_list.h"
#include "common/scrambler.h"
#include "common/server_settings.h"
#include "dsqmx_under_test.h"
#include "field_pairs.h"
#include "platform/window_endpoint.h"
#include "sql/mysql_session.h"
#include "sql/sql_text.h"

namespace qmx::testing {
namespace {

using namespace std::chrono_literals;

// The seeded rows carry the same office as cust_code '1001', and both the user and the admin
// passwords are scrambled with this key, so the two must change together.
constexpr uint16_t kOfficeKey = 1001;  // the key of office "1001"

std::string Scrambled(std::string_view plain) {
  // CentralSettings overrides neither the multiplier nor the addend, so the defaults serve here;
  // an override there would have to be repeated here.
  const ServerSettings defaults;
  return ScrambleText(plain, kOfficeKey, {defaults.scramble_multiplier, defaults.scramble_addend});
}

// Host "WAN" of the requests reaches the private server's root.
DsQmxSettings CentralSettings(const PrivateMariaDb& server) {
  DsQmxSettings settings;
  settings.server = {{"CentralHost", "127.0.0.1"},
                     {"CentralPort", std::to_string(server.port)},
                     {"CentralUser", "root"},
                     {"CentralPassword", server.root_password}};
  return settings;
}

// Each test gets its own registry rows and its own run of DsQMX: LogIn creates facts over TCP, and
// Ask reads them back through the window of the same process.
class DsQmxLogonFactsTest : public ::testing::Test {
 protected:
  // CentralSettings is passed uncalled, since the port and password it needs come from the server
  // that dsqmx_ holds.
  DsQmxLogonFactsTest() : dsqmx_(CentralSettings) {
    const PrivateMariaDb& server = dsqmx_.Server();
    session_.Connect({server.host, server.port, server.socket, "root", server.root_password, ""});
    // The inserts below need these tables, so this comes first.
    CreateCentralRegistry(session_);
    for (const char* user : {"kim", "lee"}) {
      const SqlParam row[] = {SqlParam::Text(user), SqlParam::Text(Scrambled("Secret1"))};
      session_.Execute(
          "insert into tbl_qmb_userinfo (user_id, user_pw, cust_code, db_view, db_edit, db_del) "
          "values (?, ?, '1001', 'Y', 'Y', 'Y')",
          row);
    }
    const SqlParam admin[] = {SqlParam::Text(Scrambled("AdminPw"))};
    session_.Execute(
        "insert into tbl_qmb_customer (cust_code, aduser_id, aduser_pw, LocalDB, WanDB) "
        "values ('1001', 'admin', ?, 'Y', 'N')",
        admin);
    // ASSERT_TRUE cannot be used in a constructor, so a failed start is recorded and the test body
    // still runs.
    EXPECT_TRUE(dsqmx_.Start());
  }

  ~DsQmxLogonFactsTest() override {
    // The program ends before the tables it reads are dropped.
    dsqmx_.Stop();
    DropCentralRegistry(session_);
  }

  // A login as the client sends it (Host "WAN"); its reply status.
  std::string LogIn(std::string_view proc, FieldList fields) {
    fields.Set("Host", "WAN");
    const DbReply reply = Request(dsqmx_.Port(), RequestLine("DBUse", proc, fields.Text()));
    EXPECT_TRUE(reply.Received()) << reply.failure;
    return reply.Status();
  }

  // One text carries both parts, split by a line feed. An empty optional differs from "none", so a
  // query without a reply fails the comparisons with "none" too.
  std::optional<std::string> Ask(const std::string& id, const std::string& address) {
    return platform::QueryWindow(dsqmx_.Program().Pid(), platform::kFrameLoginQuery,
                                 id + "\n" + address, 5s);
  }

  DsQmxUnderTest dsqmx_;
  MySqlSession session_;
};

// A fresh fact: a whole number of seconds, well below a minute.
bool IsFreshAge(const std::optional<std::string>& reply) {
  // Digits only: "none" and "-5" are refused here, before std::stoll could throw on the former or
  // accept the latter.
  if (!reply || reply->empty() || reply->find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  // "59" passes, "60" does not.
  return std::stoll(*reply) < 60;
}

TEST_F(DsQmxLogonFactsTest, OnlyLoginsAnsweredLogOnAreKnownForTheirAddress) {
  EXPECT_EQ(Ask("kim", "127.0.0.1"), "none");  // nothing yet

  EXPECT_EQ(LogIn("LogIn", Fields({{"user_id", "KIM"}, {"user_pw", "Secret1"}})), "LogOn");
  // lee exists with the password "Secret1", so only the password is wrong here.
  EXPECT_EQ(LogIn("LogIn", Fields({{"user_id", "lee"}, {"user_pw", "wrong"}})), "ErrorPw");
  EXPECT_EQ(LogIn("LogIn", Fields({{"user_id", "nobody"}, {"user_pw", "x"}})), "ErrorUser");
  EXPECT_EQ(
      LogIn("AdLogIn",
            Fields({{"aduser_id", "admin"}, {"cust_code", "1001"}, {"aduser_pw", "AdminPw"}})),
      "LogOn");

  // The login matched "kim" without letter case, and so does the query.
  EXPECT_TRUE(IsFreshAge(Ask("kim", "127.0.0.1"))) << Ask("kim", "127.0.0.1").value_or("-");
  EXPECT_TRUE(IsFreshAge(Ask("Kim", "127.0.0.1")));
  EXPECT_TRUE(IsFreshAge(Ask("admin", "127.0.0.1")));
  // The same id that was just known, so the address alone decides this answer.
  EXPECT_EQ(Ask("kim", "10.1.2.3"), "none");
  EXPECT_EQ(Ask("lee", "127.0.0.1"), "none");
  EXPECT_EQ(Ask("nobody", "127.0.0.1"), "none");
}

}  // namespace
}  // namespace qmx::testing
