// User and administrator login against the central registry, an office's
// server addresses, and the office databases of a server.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "central_registry.h"
#include "common/codepage.h"
#include "common/field_list.h"
#include "common/memory_table_stream.h"
#include "common/scrambler.h"
#include "common/server_settings.h"
#include "dsqmx_under_test.h"
#include "field_pairs.h"
#include "sql/mysql_session.h"
#include "sql/sql_text.h"

namespace qmx::testing {
namespace {

// Used on both sides: CentralSettings hands it to the program as text, and the tests scramble the
// stored password of office "AB-7" with it. The two must agree or that login fails.
constexpr uint16_t kDefaultKey = 4660;

// The program keeps the built-in multiplier and addend.
std::string Scrambled(std::string_view plain, uint16_t key) {
  const ServerSettings defaults;
  return ScrambleText(plain, key, {defaults.scramble_multiplier, defaults.scramble_addend});
}

// Takes the server as an argument because its port and root password are known only once it
// exists. The fixture passes this function itself to dsqmx_, while one test calls it directly to
// alter the result.
DsQmxSettings CentralSettings(const PrivateMariaDb& server) {
  return DsQmxSettings{.server = {{"CentralHost", "127.0.0.1"},
                                  {"CentralPort", std::to_string(server.port)},
                                  {"CentralUser", "root"},
                                  {"CentralPassword", server.root_password},
                                  {"ScrambleDefaultKey", std::to_string(kDefaultKey)}}};
}

class LoginTest : public ::testing::Test {
 protected:
  // The registry is created before the program starts, over a connection of the test's own. The
  // start is checked with EXPECT because gtest's ASSERT macros cannot be used in a constructor.
  LoginTest() : dsqmx_(CentralSettings) {
    const PrivateMariaDb& server = dsqmx_.Server();
    session_.Connect({server.host, server.port, server.socket, "root", server.root_password, ""});
    CreateCentralRegistry(session_);
    EXPECT_TRUE(dsqmx_.Start());
  }

  // Reverses the constructor: the program is stopped first, so it is not running while its
  // registry is dropped.
  ~LoginTest() override {
    dsqmx_.Stop();
    DropCentralRegistry(session_);
  }

  // The key must be the one the program derives for the office: 1001 for cust_code "1001", or the
  // default key if the code is no number. rights needs three characters, in the order view, edit,
  // delete; "YNY" allows viewing and deleting. Mobile and phone are built from the user id, so
  // "kim" gets "kim-mobile" and "kim-phone".
  void AddUser(const std::string& user_id, const std::string& password,
               const std::string& cust_code, uint16_t key, const std::string& nickname,
               const char* rights) {
    // The values are bound by position, so their order must match the column list of the insert
    // below.
    const SqlParam row[] = {SqlParam::Text(user_id),
                            SqlParam::Text(Scrambled(password, key)),
                            SqlParam::Text(cust_code),
                            SqlParam::Text(nickname),
                            SqlParam::Text(user_id + "-mobile"),
                            SqlParam::Text(user_id + "-phone"),
                            SqlParam::Text("G7"),
                            SqlParam::Text("3"),
                            SqlParam::Text(std::string(1, rights[0])),
                            SqlParam::Text(std::string(1, rights[1])),
                            SqlParam::Text(std::string(1, rights[2]))};
    session_.Execute(
        "insert into tbl_qmb_userinfo (user_id, user_pw, cust_code, nickname, mobile, phone, "
        "group_key, level, db_view, db_edit, db_del) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        row);
  }

  // A registry operation: the request's fields and Host "WAN".
  DbReply Central(std::string_view proc, FieldList fields) {
    // fields is taken by value, so adding Host leaves the caller's list unchanged.
    fields.Set("Host", "WAN");
    return Request(dsqmx_.Port(), RequestLine("DBUse", proc, fields.Text()));
  }

  DsQmxUnderTest dsqmx_;
  // Declared after dsqmx_ and therefore destroyed before it, so the connection closes while the
  // object it got the server from still exists.
  MySqlSession session_;
};

TEST_F(LoginTest, UserLoginChecksThePasswordAndListsTheOfficesOtherUsers) {
  AddUser("kim", "Secret1", "1001", 1001, Ko("김변호"), "YNY");
  AddUser("lee", "pw2", "1001", 1001, Ko("이사무"), "NYN");
  AddUser("park", "pw3", "1001", 1001, "Park", "NNN");
  AddUser("solo", "alone", "2002", 2002, "Solo", "YYY");
  // An office code that is not a number scrambles with the default key.
  AddUser("letters", "Pw!", "AB-7", kDefaultKey, "Letters", "NNY");

  // Compared as one whole text, so the order of the fields counts as well as their values. Rights
  // stored as Y, N, Y come back as "-1", "0", "-1".
  const FieldList kim_logon = Fields({{"cust_code", "1001"},
                                      {"user_id", "kim"},
                                      {"nickname", Ko("김변호")},
                                      {"mobile", "kim-mobile"},
                                      {"phone", "kim-phone"},
                                      {"group_key", "G7"},
                                      {"level", "3"},
                                      {"db_view", "-1"},
                                      {"db_edit", "0"},
                                      {"db_del", "-1"}});
  // "secret1" against the stored "Secret1" shows that case matters, and that a wrong password
  // still returns the office code. other_users leaves out the caller and other offices: kim sees
  // lee and park, solo sees nobody.
  const struct {
    const char* user_id;
    const char* password;
    const char* status;
    std::optional<std::string> reply_text;  // nothing: only the user id is checked
    size_t other_users;
  } cases[] = {
      {"nobody", "Secret1", "ErrorUser", "", 0},
      {"kim", "secret1", "ErrorPw", Fields({{"cust_code", "1001"}}).Text(), 0},
      {"kim", "Secret1", "LogOn", kim_logon.Text(), 2},
      {"solo", "alone", "LogOn", std::nullopt, 0},
      {"letters", "Pw!", "LogOn", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    const DbReply reply =
        Central("LogIn", Fields({{"user_id", c.user_id}, {"user_pw", c.password}}));
    ASSERT_TRUE(reply.Received()) << reply.failure;
    EXPECT_EQ(reply.Status(), c.status) << c.user_id;
    if (c.reply_text) {
      EXPECT_EQ(reply.ReplyText().Text(), *c.reply_text) << c.user_id;
    }
    // A refused login carries no file, so there is no table to read.
    if (std::string(c.status) != "LogOn") {
      EXPECT_TRUE(reply.file.empty()) << c.user_id;
      continue;
    }
    EXPECT_EQ(reply.ReplyText().Get("user_id"), c.user_id);
    const MemoryTable others = ReadMemoryTableStream(reply.file);
    // Checked even when there are no other users: solo and letters still get a table with its four
    // columns, just without rows. It must also stop here on a mismatch, since the lines below
    // index up to column 3.
    ASSERT_EQ(others.FieldCount(), 4u) << c.user_id;
    EXPECT_EQ(others.Fields()[0].name, "user_id");
    EXPECT_EQ(others.Fields()[1].name, "nickname");
    EXPECT_EQ(others.Fields()[2].name, "phone");
    EXPECT_EQ(others.Fields()[3].name, "mobile");
    ASSERT_EQ(others.RowCount(), c.other_users) << c.user_id;
    // The ids are sorted before comparing, so the test does not depend on the row order of the
    // reply.
    std::vector<std::string> ids;
    for (size_t row = 0; row < others.RowCount(); ++row) ids.push_back(others.GetText(row, 0));
    std::sort(ids.begin(), ids.end());
    if (c.other_users == 2) {
      EXPECT_EQ(ids, (std::vector<std::string>{"lee", "park"}));
      // The ids are known to be lee and park at this point, so if lee is not in row 0 it is in row
      // 1.
      const size_t lee = others.GetText(0, 0) == "lee" ? 0 : 1;
      EXPECT_EQ(others.GetText(lee, 1), Ko("이사무"));
      EXPECT_EQ(others.GetText(lee, 2), "lee-phone");
      EXPECT_EQ(others.GetText(lee, 3), "lee-mobile");
    }
  }
}

TEST_F(LoginTest, AnOfficeCodeThatIsNoNumberNeedsTheDefaultKey) {
  AddUser("letters", "Pw!", "AB-7", kDefaultKey, "Letters", "NNY");
  AddUser("solo", "alone", "2002", 2002, "Solo", "YYY");
  // Starts a second program on the same registry, with settings that differ only in the missing
  // default key.
  DsQmxSettings settings = CentralSettings(dsqmx_.Server());
  std::erase_if(settings.server,
                [](const auto& pair) { return pair.first == "ScrambleDefaultKey"; });
  DsQmxInstallation without_key(settings);
  // Declared after without_key, so the process object is destroyed before the installation it was
  // given.
  DsQmxProcess program(without_key);
  ASSERT_TRUE(program.WaitUntilListening()) << program.Stderr();

  // Central cannot be used here because it talks to the fixture's program; this sends the same
  // kind of request to the second one's port.
  const auto log_in = [&](const char* user_id, const char* password) {
    FieldList fields = Fields({{"user_id", user_id}, {"user_pw", password}, {"Host", "WAN"}});
    return Request(without_key.Port(), RequestLine("DBUse", "LogIn", fields.Text()));
  };
  const DbReply letters = log_in("letters", "Pw!");
  // User id and password are both right, but "AB-7" gives no key and there is no default to fall
  // back on. The result is a plain "Error" without text or file, not "ErrorPw".
  EXPECT_EQ(letters.Status(), "Error") << letters.failure;
  EXPECT_EQ(letters.ReplyText().Text(), "");
  EXPECT_TRUE(letters.file.empty());
  // "2002" is a number and serves as the key itself, so this office does not need the default.
  EXPECT_EQ(log_in("solo", "alone").Status(), "LogOn");
}

TEST_F(LoginTest, AdministratorLoginNeedsThePairAndThePassword) {
  // As with users, the administrator's password is scrambled with the office code, here 1001, as
  // key.
  const SqlParam row[] = {SqlParam::Text("1001"), SqlParam::Text("admin"),
                          SqlParam::Text(Scrambled("AdPw", 1001))};
  session_.Execute(
      "insert into tbl_qmb_customer (cust_code, aduser_id, aduser_pw, LocalDB, WanDB) "
      "values (?, ?, ?, 'Y', 'N')",
      row);
  // The stored Y and N come back as "-1" and "0". Unlike the user login, a wrong password returns
  // no fields at all. "admin" exists only under office 1001, so the same name and password with
  // 2002 count as an unknown user.
  const struct {
    const char* cust_code;
    const char* password;
    const char* status;
    std::string reply_text;
  } cases[] = {
      {"1001", "AdPw", "LogOn", Fields({{"LocalDB", "-1"}, {"WanDB", "0"}}).Text()},
      {"1001", "adpw", "ErrorPw", ""},
      {"2002", "AdPw", "ErrorUser", ""},
  };
  for (const auto& c : cases) {
    const DbReply reply = Central(
        "AdLogIn",
        Fields({{"aduser_id", "admin"}, {"cust_code", c.cust_code}, {"aduser_pw", c.password}}));
    ASSERT_TRUE(reply.Received()) << reply.failure;
    EXPECT_EQ(reply.Status(), c.status) << c.cust_code << " " << c.password;
    EXPECT_EQ(reply.ReplyText().Text(), c.reply_text) << c.cust_code << " " << c.password;
  }
}

TEST_F(LoginTest, ServerAddressesOfAnOfficeOrAnEmptyReply) {
  session_.Execute(
      "insert into tbl_qmb_serverinfo (cust_code, real_Ip, gost_Ip) "
      "values ('1001', '10.0.0.5', '203.0.113.9')");
  // The status is "IPGet" in all three parts of this test, so only the reply text tells a found
  // office from a missing one or a failed query.
  const DbReply found = Central("IPGetDsQMB", Fields({{"cust_code", "1001"}}));
  EXPECT_EQ(found.Status(), "IPGet") << found.failure;
  EXPECT_EQ(found.ReplyText().Text(),
            Fields({{"real_Ip", "10.0.0.5"}, {"gost_Ip", "203.0.113.9"}}).Text());

  const DbReply missing = Central("IPGetDsQMB", Fields({{"cust_code", "9999"}}));
  EXPECT_EQ(missing.Status(), "IPGet") << missing.failure;
  EXPECT_EQ(missing.ReplyText().Text(), "");

  // A failing statement keeps the status.
  session_.Execute("drop table tbl_qmb_serverinfo");
  const DbReply failed = Central("IPGetDsQMB", Fields({{"cust_code", "1001"}}));
  EXPECT_EQ(failed.Status(), "IPGet") << failed.failure;
  EXPECT_EQ(failed.ReplyText().Text(), "");
}

TEST_F(LoginTest, LocalDatabasesAreThoseWhoseLastTableIsTheViewStatus) {
  const std::string office = "qmx_login_office";
  const std::string other = "qmx_login_other";
  for (const std::string& name : {office, other}) {
    // Clears what an interrupted earlier run may have left; otherwise the create below would fail.
    session_.Execute("drop database if exists " + QuoteIdentifier(name));
    session_.Execute("create database " + QuoteIdentifier(name));
  }
  // In the first database tbl_view_status sorts after tbl_alpha and is last, so it counts as an
  // office. In the second tbl_zeta sorts after it, so that database must not be listed although it
  // has the same table.
  session_.Execute("create table " + QuoteIdentifier(office) + ".tbl_alpha (a int)");
  session_.Execute("create table " + QuoteIdentifier(office) + ".tbl_view_status (a int)");
  session_.Execute("create table " + QuoteIdentifier(other) + ".tbl_view_status (a int)");
  session_.Execute("create table " + QuoteIdentifier(other) + ".tbl_zeta (a int)");

  const DbReply reply = Request(dsqmx_.Port(), RequestLine("DBUse", "AdLocalDb", RootFields("")));
  // Dropped before the first ASSERT, which would leave the test early and keep both databases on
  // the server.
  for (const std::string& name : {office, other})
    session_.Execute("drop database if exists " + QuoteIdentifier(name));
  ASSERT_EQ(reply.Status(), "DBList") << reply.failure;
  // Other tests' office databases may be on the server too.
  const std::string list = reply.ReplyText().Get("DBList");
  // Searched for with its closing "%", so a longer name that merely begins the same way does not
  // match.
  EXPECT_NE(list.find(office + "%"), std::string::npos) << list;
  EXPECT_EQ(list.find(other), std::string::npos) << list;
  EXPECT_EQ(list.find("mysql%"), std::string::npos) << list;
  // The "%" also follows the last name instead of only standing between names.
  EXPECT_EQ(list.back(), '%');
}

}  // namespace
}  // namespace qmx::testing
