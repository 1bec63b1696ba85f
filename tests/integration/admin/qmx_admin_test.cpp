// The administration tool run as the administrator runs it, against the
// private MariaDB: what it writes must let users log in through DsQMX.
#include <gtest/gtest.h>

#include <asio.hpp>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/field_list.h"
#include "common/memory_table_stream.h"
#include "common/scrambler.h"
#include "people_test_database.h"
#include "sql/mysql_session.h"
#include "sql/sql_text.h"
#include "test_support.h"

namespace qmx::testing {
namespace {

// Used twice over: DsQMX is set up on this database and the tool gets it as --office-db, so
// directory rows the tool writes are the ones office_ queries.
constexpr const char* kOfficeDatabase = "admin_office";
// The catalogue query in RegistryTablesHoldTextsAsVarcharAndFlagsAsYesNo spells this name out as
// 'test', so the two have to change together.
constexpr SqlFixed kCentralDatabase = "test";
// Written to the settings file as CustomerKey and used again to unscramble the number the tool
// stores there; the last test fails if the two differ.
constexpr uint16_t kCustomerKey = 4321;

struct Account {
  std::string user;
  std::string password;
};

// Three views of one MariaDB server: the tool reaches it through a settings file, DsQMX through
// its Central settings, and central_ looks at the registry tables directly. The tables are dropped
// before and after each test, so the tool's first run in a test has to create them.
class QmxAdminTest : public ::testing::Test {
 protected:
  QmxAdminTest()
      : server_(LoadPrivateMariaDb()),
        office_(kOfficeDatabase,
                DsQmxSettings{.server = {{"CentralHost", "127.0.0.1"},
                                         {"CentralPort", std::to_string(server_.port)},
                                         {"CentralUser", "root"},
                                         {"CentralPassword", server_.root_password}}}) {
    central_.Connect(
        {server_.host, server_.port, server_.socket, "root", server_.root_password, ""});
    central_.Execute("create database if not exists " + kCentralDatabase);
    // DropRegistry and CentralCount name their tables without a database, so this session must
    // have selected one before either is called.
    central_.Execute("use " + kCentralDatabase);
    DropRegistry();
  }

  // The destructor body runs before the members are destroyed, so central_ is still connected
  // here.
  ~QmxAdminTest() override { DropRegistry(); }

  void DropRegistry() {
    // A test need not have created these, and at construction they are usually absent, hence "if
    // exists".
    constexpr SqlFixed kTables[] = {"tbl_qmb_userinfo", "tbl_qmb_customer", "tbl_qmb_serverinfo"};
    for (SqlFixed table : kTables) central_.Execute("drop table if exists " + table);
  }

  // A settings file for the tool: the central registry and the office
  // database of the private server, as `central` and the local account root.
  std::string SettingsFile(const Account& central, unsigned central_port = 0) const {
    // The name depends on the central account alone, and Admin writes the file again for each run.
    // A test that reads back what the tool stored must therefore make the file once and pass its
    // path to AdminWith. A central_port of 0 stands for the private server's own port; another
    // value redirects only the central connection, while the local one keeps its socket.
    const std::string path = (folder_.Path() / ("registry-" + central.user + ".ini")).string();
    test::WriteTextFile(path, "[Server]\nMySqlHost=localhost\nMySqlSocket=" + server_.socket +
                                  "\nLocalUser=root\nLocalPassword=" + server_.root_password +
                                  "\nCentralHost=127.0.0.1\nCentralPort=" +
                                  std::to_string(central_port ? central_port : server_.port) +
                                  "\nCentralUser=" + central.user +
                                  "\nCentralPassword=" + central.password +
                                  "\nCustomerKey=" + std::to_string(kCustomerKey) + "\n");
    return path;
  }

  test::ToolRun AdminWith(const std::string& settings, std::vector<std::string> args,
                          const std::string& input = "") const {
    // Put in front so that a test's own arguments come later: the refusal case with a second
    // --office-db expects the message to name no_such_db, the later of the two.
    args.insert(args.begin(), {"--office-db", kOfficeDatabase});
    return test::RunProgram(folder_.Path(), std::string(QMX_STAGE_BIN) + "/qmx-admin", args, input,
                            {{"TARVO_REGISTRY", settings}});
  }

  test::ToolRun Admin(std::vector<std::string> args, const std::string& input = "") const {
    return AdminWith(SettingsFile({"root", server_.root_password}), std::move(args), input);
  }

  // A registry operation through DsQMX on the central connection.
  DbReply Central(std::string_view proc, FieldList fields) {
    // The list was taken by value, so the caller's copy does not gain the Host field.
    fields.Set("Host", "WAN");
    return Request(office_.Installation().Port(), RequestLine("DBUse", proc, fields.Text()));
  }

  // The statuses tell the cases apart: "LogOn" for a match, "ErrorPw" for a known user with
  // another password, "ErrorUser" for an id that is not registered.
  std::string LogInStatus(const std::string& user_id, const std::string& password) {
    FieldList fields;
    fields.Set("user_id", user_id);
    fields.Set("user_pw", password);
    return Central("LogIn", fields).Status();
  }

  std::string CentralCount(const std::string& table) {
    return central_.Query("select count(*) from " + QuoteIdentifier(table)).rows[0][0].value_or("");
  }

  // Office 1001 with user kim, as the other tests start.
  void AddOfficeWithKim() {
    // ASSERT macros return from the function they stand in, so this helper has to be void. The
    // password is not an argument: it is the line given as input, here boss-pw, which AdLogIn
    // later accepts as aduser_pw.
    ASSERT_EQ(Admin({"office", "add", "1001", "aduser_id=boss", "firm_name=법무법인 한빛",
                     "real_Ip=10.0.0.5"},
                    "boss-pw\n")
                  .exit_code,
              0);
    // No db_view, db_edit or db_del is given, so kim shows the tool's defaults for them.
    const test::ToolRun kim =
        Admin({"user", "add", "1001", "kim", "nickname=김변", "userName=김민준", "postion=변호사",
               "mobile=010-1111", "phone=02-111", "level=3"},
              "kim-pw\n");
    ASSERT_EQ(kim.exit_code, 0) << kim.err;
  }

  test::TempFolder folder_;
  // Members are built in the order declared. office_ takes the port and root password from
  // server_, so server_ must stay above it.
  PrivateMariaDb server_;
  PeopleTestDatabase office_;
  MySqlSession central_;
};

TEST_F(QmxAdminTest, AnAddedUserLogsInThroughDsQmxAndARemovedOneCannot) {
  AddOfficeWithKim();
  // A second user is needed twice below: as the one row of colleagues in kim's login reply, and as
  // the second directory row that a change to the office must reach.
  const test::ToolRun lee =
      Admin({"user", "add", "1001", "lee", "userName=이서연", "db_del=Y"}, "lee-pw\n");
  ASSERT_EQ(lee.exit_code, 0) << lee.err;
  EXPECT_EQ(lee.out, "user lee added to office 1001\n");

  FieldList credentials;
  credentials.Set("user_id", "kim");
  credentials.Set("user_pw", "kim-pw");
  const DbReply kim = Central("LogIn", credentials);
  ASSERT_EQ(kim.Status(), "LogOn") << kim.line;
  const FieldList reply = kim.ReplyText();
  EXPECT_EQ(reply.Get("cust_code"), "1001");
  // Ko turns the literal into the form in which DsQMX replies carry Korean text. The tool's
  // arguments and its printed list take the literal as it is.
  EXPECT_EQ(reply.Get("nickname"), Ko("김변"));
  EXPECT_EQ(reply.Get("phone"), "02-111");
  EXPECT_EQ(reply.Get("level"), "3");
  // A flag travels as -1 for Y and 0 for N. Kim's defaults Y, Y, N thus arrive as -1, -1, 0, and
  // the list further down prints the same three as letters.
  EXPECT_EQ(reply.Get("db_view"), "-1");
  EXPECT_EQ(reply.Get("db_edit"), "-1");
  EXPECT_EQ(reply.Get("db_del"), "0");
  const MemoryTable others = ReadMemoryTableStream(kim.file);
  // The file section lists the office's other users and leaves out the one logging in. The count
  // is asserted first because the next line reads row 0.
  ASSERT_EQ(others.RowCount(), 1u);
  EXPECT_EQ(others.GetText(0, 0), "lee");

  FieldList admin;
  admin.Set("aduser_id", "boss");
  admin.Set("cust_code", "1001");
  admin.Set("aduser_pw", "boss-pw");
  EXPECT_EQ(Central("AdLogIn", admin).Status(), "LogOn");
  FieldList office;
  office.Set("cust_code", "1001");
  EXPECT_EQ(Central("IPGetDsQMB", office).ReplyText().Get("real_Ip"), "10.0.0.5");

  // The directory rows carry the office's details, which a change updates in each.
  FieldList firm;
  firm.Set("Firm", "True");
  EXPECT_EQ(office_.Call("getAllUserStrings", firm).ReplyText().Get("firm_name"),
            Ko("법무법인 한빛"));
  ASSERT_EQ(Admin({"office", "change", "1001", "firm_name=법무법인 새빛"}).exit_code, 0);
  EXPECT_EQ(office_.One("select count(*) from tbl_user where firm_name = ?",
                        std::vector{SqlParam::Text(Ko("법무법인 새빛"))}),
            "2");

  const test::ToolRun listed = Admin({"user", "list", "1001"});
  // The columns are parted by tabs, and the two in a row after 02-111 enclose a column without a
  // value, which is still printed to keep the later ones in place.
  EXPECT_NE(listed.out.find("kim\t김변\t010-1111\t02-111\t\t3\tY\tY\tN\t김민준\t변호사"),
            std::string::npos)
      << listed.out;

  ASSERT_EQ(Admin({"user", "change", "kim", "--password"}, "new-pw\n").exit_code, 0);
  // "ErrorPw" rather than "ErrorUser" shows that the account survived the change and only its
  // password was replaced.
  EXPECT_EQ(LogInStatus("kim", "kim-pw"), "ErrorPw");
  EXPECT_EQ(LogInStatus("kim", "new-pw"), "LogOn");

  ASSERT_EQ(Admin({"user", "remove", "lee"}).exit_code, 0);
  EXPECT_EQ(LogInStatus("lee", "lee-pw"), "ErrorUser");
  // Removing a user has to clear two places: the registry row, which the login above checks, and
  // the directory row in the office database.
  EXPECT_EQ(office_.One("select count(*) from tbl_user where userId = 'lee'"), "0");

  // Lee is gone but kim remains, hence one user in the message. An office can go only after its
  // last user, which fixes the order of the two removals that follow.
  const test::ToolRun refused = Admin({"office", "remove", "1001"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("still has 1 user(s)"), std::string::npos) << refused.err;
  ASSERT_EQ(Admin({"user", "remove", "kim"}).exit_code, 0);
  ASSERT_EQ(Admin({"office", "remove", "1001"}).exit_code, 0);
  // With no office left the list is the heading line alone.
  EXPECT_EQ(Admin({"office", "list"}).out,
            "cust_code\taduser_id\tLocalDB\tWanDB\tfirm_name\treal_Ip\tgost_Ip\tusers\n");
  EXPECT_EQ(CentralCount("tbl_qmb_serverinfo"), "0");
}

TEST_F(QmxAdminTest, MistakesAreRefusedWithAClearMessageAndChangeNothing) {
  AddOfficeWithKim();
  // A directory row that the registry does not know of.
  office_.AddUser("ghost", "Ghost", "");
  // The exit code tells the kind of mistake: 1 when the stored data forbids the request, 2 when
  // the command line or the input is wrong, 3 when a database cannot be used. The message is
  // looked for as a part of the error output.
  const struct {
    std::vector<std::string> args;
    // Empty input and a bare line end are different cases: "" ends before any line and gives "no
    // password", while "\n" is a line with nothing on it and gives "empty password".
    std::string input;
    int exit_code;
    std::string message;
  } cases[] = {
      {{"user", "add", "9999", "park"}, "pw\n", 1, "unknown office \"9999\""},
      {{"user", "add", "1001", "kim"}, "pw\n", 1, "user id \"kim\" already exists"},
      {{"user", "add", "1001", "ghost"}, "pw\n", 1, "already has a row in the user directory"},
      {{"office", "add", "1001", "aduser_id=other"}, "pw\n", 1, "already exists"},
      {{"office", "add", "2002"}, "pw\n", 2, "aduser_id=..."},
      {{"user", "add", "1001", "park", "colour=red"}, "pw\n", 2, "unknown field \"colour\""},
      {{"user", "add", "1001", "park", "db_del=maybe"}, "pw\n", 2, "db_del takes Y or N"},
      {{"user", "add", "1001", "park"}, "", 2, "no password"},
      {{"user", "add", "1001", "park"}, "\n", 2, "empty password"},
      {{"user", "add", "1001", "park", "--password"}, "pw\n", 2, "--password is for change"},
      {{"user", "change", "kim"}, "", 2, "nothing to change"},
      {{"user", "remove", "nobody"}, "", 1, "unknown user id \"nobody\""},
      {{"office", "remove", "7"}, "", 1, "unknown office \"7\""},
      {{"--office-db", "no_such_db", "user", "add", "1001", "park"}, "pw\n", 3, "no_such_db"},
  };
  // The cases share one set of data, so the counts after the loop cover them all: one office, one
  // registered user, and two directory rows, kim and ghost.
  for (const auto& c : cases) {
    const test::ToolRun run = Admin(c.args, c.input);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.message << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  EXPECT_EQ(CentralCount("tbl_qmb_customer"), "1");
  EXPECT_EQ(CentralCount("tbl_qmb_userinfo"), "1");
  EXPECT_EQ(office_.One("select count(*) from tbl_user"), "2");
  // The refused second "user add" for kim came with the password pw; the first password must still
  // be the valid one.
  EXPECT_EQ(LogInStatus("kim", "kim-pw"), "LogOn");
}

TEST_F(QmxAdminTest, AnUnreachableRegistryIsReportedAsSuch) {
  asio::io_context io;
  unsigned closed_port = 0;
  {
    // Port 0 lets the system pick a free port. The acceptor is closed at the end of the block, so
    // nothing listens on that port when the tool tries it.
    asio::ip::tcp::acceptor probe(io, {asio::ip::make_address("127.0.0.1"), 0});
    closed_port = probe.local_endpoint().port();
  }
  const test::ToolRun run =
      AdminWith(SettingsFile({"root", server_.root_password}, closed_port), {"office", "list"});
  EXPECT_EQ(run.exit_code, 3);
  EXPECT_NE(run.err.find("cannot reach the central registry"), std::string::npos) << run.err;
}

TEST_F(QmxAdminTest, AUserTheRegistryRefusesLeavesNoDirectoryRow) {
  AddOfficeWithKim();
  // An account that may read the registry but not write it: the registry row,
  // written last, fails after the directory row was written.
  central_.Execute("drop user if exists 'admin_ro'@'%'");
  // This account cannot create tables, so AddOfficeWithKim has to run first, as root, to have the
  // registry in place.
  central_.Execute("create user 'admin_ro'@'%' identified by 'ro-pw'");
  central_.Execute("grant select on " + kCentralDatabase + ".* to 'admin_ro'@'%'");
  const test::ToolRun run = AdminWith(SettingsFile({"admin_ro", "ro-pw"}),
                                      {"user", "add", "1001", "park", "userName=박"}, "pw\n");
  // An account belongs to the server and not to a database, so DropRegistry would leave it behind.
  central_.Execute("drop user 'admin_ro'@'%'");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("denied"), std::string::npos) << run.err;
  // The directory row was already written when the registry refused, so a count of 0 means that
  // the tool took it back.
  EXPECT_EQ(office_.One("select count(*) from tbl_user where userId = 'park'"), "0");
  EXPECT_EQ(CentralCount("tbl_qmb_userinfo"), "1");
}

TEST_F(QmxAdminTest, RegistryTablesHoldTextsAsVarcharAndFlagsAsYesNo) {
  const test::ToolRun run = Admin({"office", "list"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("created the registry table tbl_qmb_customer"), std::string::npos);
  // In LIKE a bare underscore matches any character; the backslash makes it literal, and C++ needs
  // that backslash doubled. The names sort without regard to case, which puts LocalDB after
  // db_view in the expected list.
  const SqlResult columns = central_.Query(
      "select column_name, column_type from information_schema.columns "
      "where table_schema = 'test' and table_name like 'tbl\\_qmb\\_%' order by column_name");
  std::vector<std::string> flags;
  for (const auto& row : columns.rows) {
    const std::string type = row[1].value_or("");
    if (type == "enum('Y','N')") {
      flags.push_back(row[0].value_or(""));
    } else {
      EXPECT_TRUE(type.starts_with("varchar(")) << row[0].value_or("") << " " << type;
    }
  }
  EXPECT_EQ(flags, (std::vector<std::string>{"db_del", "db_edit", "db_view", "LocalDB", "WanDB"}));
  // A second run finds them there.
  EXPECT_EQ(Admin({"office", "list"}).err, "");
}

TEST_F(QmxAdminTest, InstallationStoresTheOfficeAsTheScrambledCustomerNumber) {
  AddOfficeWithKim();
  const std::string settings = SettingsFile({"root", server_.root_password});
  // No office 4040 is registered, so this number must be refused before 1001 is accepted.
  EXPECT_EQ(AdminWith(settings, {"installation", "4040"}).exit_code, 1);
  ASSERT_EQ(AdminWith(settings, {"installation", "1001"}).exit_code, 0);
  const std::string text = test::ReadTextFile(settings);
  const size_t at = text.find("recClassID=");
  ASSERT_NE(at, std::string::npos) << text;
  // The 11 is the length of "recClassID=", so the text runs from just after the equals sign to the
  // end of that line. Were it the last line without a line end, substr would stop at the end of
  // the text.
  const std::string stored = text.substr(at + 11, text.find('\n', at) - at - 11);
  EXPECT_EQ(UnscrambleText(stored, kCustomerKey, {52845, 22719}), "1001");
}

}  // namespace
}  // namespace qmx::testing
