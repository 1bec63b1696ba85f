// The run routine of the DBUse handler against a real server: account
// choice, session, operation lookup, reply fields and the result file.
#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/day_number.h"
#include "common/field_list.h"
#include "common/guid.h"
#include "common/line_io.h"
#include "common/memory_table_stream.h"
#include "dbserver/runner/db_use.h"
#include "private_mariadb.h"
#include "sql/mysql_session_pool.h"
#include "sql/sql_text.h"
#include "test_support.h"

namespace qmx {
namespace {

// Both names are appended to statements as they stand, without quoting, so they must stay plain
// identifiers that SQL takes bare.
constexpr char kDatabase[] = "qmx_runner";
constexpr char kLocalUser[] = "qmxrunner";

// Names no database: SetUp connects before the test database exists, so statements on this session
// qualify their tables.
MySqlTarget RootOverTcp(const testing::PrivateMariaDb& server) {
  return {server.host, server.port, "", "root", server.root_password, ""};
}

std::string Request(std::initializer_list<std::pair<std::string_view, std::string_view>> fields) {
  FieldList list;
  for (const auto& [name, value] : fields) list.Set(name, value);
  return list.Text();
}

// The directory as a test creates it: a few columns of different kinds.
void CreateUserTable(MySqlSession& root, const SqlText& database) {
  // Column order, types and widths must match ExpectedUsers. Only userId is required, so a test
  // can insert a row with nothing else.
  root.Execute("create table " + database +
               ".tbl_user (userId varchar(20) not null primary key, userName varchar(30),"
               " postion varchar(20), level_no int, birth date, chk enum('Y','N') default 'N',"
               " memo text)");
}

class RunnerTest : public ::testing::Test {
 protected:
  // Leftovers of an aborted run are dropped before each create, else the create would fail. The
  // account must go too, as its password is new for every test.
  void SetUp() override {
    server_ = testing::LoadPrivateMariaDb();
    root_.Connect(RootOverTcp(server_));
    root_.Execute(SqlText("drop database if exists ") + kDatabase);
    root_.Execute(SqlText("create database ") + kDatabase);
    CreateUserTable(root_, kDatabase);
    root_.Execute(SqlText("drop user if exists ") + kLocalUser + "@localhost");
    root_.Execute(SqlText("create user ") + kLocalUser + "@localhost identified by " +
                  root_.QuoteLiteral(local_password_));
    root_.Execute(SqlText("grant all on ") + kDatabase + ".* to " + kLocalUser + "@localhost");
    // A grant may name a database that does not exist yet; the test for an empty DbName creates
    // dataqmb later and reads it through this account.
    root_.Execute(SqlText("grant all on dataqmb.* to ") + kLocalUser + "@localhost");

    context_.temp_folder = temp_.Path();
    context_.settings.mysql_host = "LocalHost";
    // The account exists for localhost only, which is how the server sees a client that comes
    // through the socket.
    context_.settings.mysql_socket = server_.socket;
    context_.settings.local_user = kLocalUser;
    context_.settings.local_password = local_password_;
    // Nothing listens there: a request that reaches for the central server fails.
    context_.settings.central_host = "127.0.0.1";
    context_.settings.central_port = 1;
    context_.settings.central_password = "unused";
  }

  // Does not drop dataqmb: the one test that creates it has to remove it itself.
  void TearDown() override {
    root_.Execute(SqlText("drop database if exists ") + kDatabase);
    root_.Execute(SqlText("drop user if exists ") + kLocalUser + "@localhost");
  }

  // The two rows complement each other: postion, level_no, birth and memo are each null in one row
  // and filled in the other, and chk is Y once and N once.
  void InsertUsers() {
    // Only values can be bound as parameters, so the database name is joined into the text.
    // Binding spares the Korean text and the line break in memo any quoting.
    const SqlText sql = SqlText("insert into ") + kDatabase +
                        ".tbl_user (userId, userName, postion, level_no, birth, chk, memo)"
                        " values (?, ?, ?, ?, ?, ?, ?)";
    const std::vector<std::vector<SqlParam>> rows = {
        {SqlParam::Text("kim"), SqlParam::Text(Ko("김정의")), SqlParam::Text(Ko("변호사")),
         SqlParam::Integer(1), SqlParam::Text("1970-03-01"), SqlParam::YesNo(true),
         SqlParam::Null()},
        {SqlParam::Text("lee"), SqlParam::Text(Ko("이사무장")), SqlParam::Null(), SqlParam::Null(),
         SqlParam::Null(), SqlParam::YesNo(false), SqlParam::Text(Ko("첫 줄\r\n둘째 줄"))},
    };
    for (const std::vector<SqlParam>& row : rows) root_.Execute(sql, row);
  }

  // What InsertUsers must look like after the trip through the section: varchar becomes text with
  // its width, enum('Y','N') a boolean and text a memo. Cells left unset here are the nulls: memo
  // for kim; postion, level_no and birth for lee.
  static MemoryTable ExpectedUsers() {
    MemoryTable table;
    table.AddField("userId", FieldType::kText, 20);
    table.AddField("userName", FieldType::kText, 30);
    table.AddField("postion", FieldType::kText, 20);
    table.AddField("level_no", FieldType::kInteger);
    table.AddField("birth", FieldType::kDate);
    table.AddField("chk", FieldType::kBoolean);
    table.AddField("memo", FieldType::kMemo);
    size_t row = table.AppendRow();
    table.SetText(row, 0, "kim");
    table.SetText(row, 1, Ko("김정의"));
    table.SetText(row, 2, Ko("변호사"));
    table.SetInt(row, 3, 1);
    table.SetDate(row, 4, ParseDateText("1970-03-01"));
    table.SetBool(row, 5, true);
    row = table.AppendRow();
    table.SetText(row, 0, "lee");
    table.SetText(row, 1, Ko("이사무장"));
    // Set although false: an N in the column is a value, and an unset cell would stand for null.
    table.SetBool(row, 5, false);
    table.SetText(row, 6, Ko("첫 줄\r\n둘째 줄"));
    return table;
  }

  // Carries neither "$mySQL$" nor "Host", which is what leads the run to the local account.
  std::string LocalRequest(const std::string& db_name = kDatabase) const {
    return Request({{"UserId", "kim"}, {"DbName", db_name}});
  }

  // The result file's bytes, after checking that the reply names its size.
  static std::string SectionOf(TDBUse& db) {
    MemoryStream sent("");
    db.Result().SendTo(sent);
    const std::string& bytes = sent.Output();
    // EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value. After
    // a mismatch the caller still gets the bytes.
    EXPECT_EQ(FieldList::FromText(db.ReplyText).Get("User"), std::to_string(bytes.size()));
    EXPECT_EQ(db.Result().Size(), bytes.size());
    return bytes;
  }

  bool TempIsEmpty() const { return std::filesystem::is_empty(temp_.Path()); }

  testing::PrivateMariaDb server_;
  MySqlSession root_;
  std::string local_password_ = "pw-" + NewGuidText().substr(1, 8);
  test::TempFolder temp_;
  DbServerContext context_;
};

TEST_F(RunnerTest, GetAllUserMdbSendsTheWholeDirectoryAsOneSection) {
  InsertUsers();
  // The checks on Temp below depend on this: a result held in memory would leave the folder empty
  // during the run.
  context_.settings.result_memory_kib = 0;  // every result through its file
  {
    TDBUse db(context_);
    RunOperation(db, "getAllUserMdb", LocalRequest());
    EXPECT_EQ(db.ReplyCmd, "End");
    ASSERT_EQ(db.ReplyStatus, "getAllUserMdb");
    const MemoryTable table = ReadMemoryTableStream(SectionOf(db));
    EXPECT_EQ(table.Fields(), ExpectedUsers().Fields());
    EXPECT_TRUE(table == ExpectedUsers());
    // A normal run closes its session before it returns, while the result stays readable until the
    // handler is destroyed.
    EXPECT_FALSE(db.Session().Connected());
    EXPECT_FALSE(TempIsEmpty());
  }
  EXPECT_TRUE(TempIsEmpty());
}

TEST_F(RunnerTest, AnEmptyDirectoryStillGivesASectionWithItsFields) {
  TDBUse db(context_);
  // The look-up ignores letter case, and the status comes back in the registered spelling, not the
  // one requested.
  RunOperation(db, "GETALLUSERMDB", LocalRequest());
  ASSERT_EQ(db.ReplyStatus, "getAllUserMdb");
  const std::string section = SectionOf(db);
  EXPECT_GT(section.size(), 0u);
  const MemoryTable table = ReadMemoryTableStream(section);
  EXPECT_EQ(table.Fields(), ExpectedUsers().Fields());
  EXPECT_EQ(table.RowCount(), 0u);
}

struct AccountCase {
  std::string label;
  std::string request;
  std::string status;
};

TEST_F(RunnerTest, TheAccountChoiceDecidesWhereTheOperationRuns) {
  InsertUsers();
  const std::string& root_password = server_.root_password;
  // "ErrorDb" stands for a session that could not be opened, "Error" for an operation that failed
  // on an open one. As the central server cannot be reached, "root wins over WAN" can succeed only
  // if the root fields are looked at first.
  const std::vector<AccountCase> cases = {
      {"local account", LocalRequest(), "getAllUserMdb"},
      {"root", Request({{"$mySQL$", "root"}, {"Password", root_password}, {"DbName", kDatabase}}),
       "getAllUserMdb"},
      {"root wins over WAN",
       Request({{"Host", "WAN"},
                {"$mySQL$", "root"},
                {"Password", root_password},
                {"DbName", kDatabase}}),
       "getAllUserMdb"},
      {"root with a wrong password",
       Request({{"$mySQL$", "root"}, {"Password", "wrong"}, {"DbName", kDatabase}}), "ErrorDb"},
      {"central server unreachable", Request({{"Host", "WAN"}, {"DbName", kDatabase}}), "ErrorDb"},
      {"missing database", LocalRequest("qmx_runner_absent"), "ErrorDb"},
      // The session opens, but the database has no directory: the operation fails.
      {"no tbl_user",
       Request({{"$mySQL$", "root"}, {"Password", root_password}, {"DbName", "mysql"}}), "Error"},
  };
  for (const AccountCase& c : cases) {
    TDBUse db(context_);
    RunOperation(db, "getAllUserMdb", c.request);
    EXPECT_EQ(db.ReplyCmd, "End") << c.label;
    EXPECT_EQ(db.ReplyStatus, c.status) << c.label;
    if (c.status == "getAllUserMdb") {
      EXPECT_TRUE(ReadMemoryTableStream(SectionOf(db)) == ExpectedUsers()) << c.label;
    } else {
      EXPECT_EQ(db.ReplyText, "") << c.label;
      EXPECT_EQ(db.Result().Size(), 0u) << c.label;
    }
  }
  // Each handler went at the end of its loop pass, so neither the successful nor the failed cases
  // may have left a file.
  EXPECT_TRUE(TempIsEmpty());
}

TEST_F(RunnerTest, AnEmptyDbNameMeansTheDatabaseDataqmb) {
  root_.Execute("drop database if exists dataqmb");
  root_.Execute("create database dataqmb");
  CreateUserTable(root_, "dataqmb");
  // The row exists only in dataqmb, so finding it proves which database was read.
  root_.Execute("insert into dataqmb.tbl_user (userId) values ('fromdataqmb')");
  TDBUse db(context_);
  RunOperation(db, "getAllUserMdb", LocalRequest(""));
  // Dropped before the first ASSERT, because a failing ASSERT leaves the test at once and the
  // database would stay behind.
  root_.Execute("drop database dataqmb");
  ASSERT_EQ(db.ReplyStatus, "getAllUserMdb");
  const MemoryTable table = ReadMemoryTableStream(SectionOf(db));
  ASSERT_EQ(table.RowCount(), 1u);
  EXPECT_EQ(table.GetText(0, 0), "fromdataqmb");
}

// Records the session steps of the run routine.
class RecordingDbUse : public TDBUse {
 public:
  using TDBUse::TDBUse;
  // The flag is set after the base call, so it stays false if opening throws.
  void OpenSession() override {
    TDBUse::OpenSession();
    opened = true;
  }
  void CloseSession() override {
    TDBUse::CloseSession();
    closed = true;
  }
  bool opened = false;
  bool closed = false;
};

TEST_F(RunnerTest, AnUnknownOperationOpensAndClosesTheSessionAndAnswersErrorDb) {
  RecordingDbUse db(context_);
  RunOperation(db, "noSuchOperation", LocalRequest());
  EXPECT_EQ(db.ReplyCmd, "End");
  // A refused connection gives the same status; the opened flag below tells the two apart.
  EXPECT_EQ(db.ReplyStatus, "ErrorDb");
  EXPECT_EQ(db.ReplyText, "");
  EXPECT_TRUE(db.opened);
  EXPECT_TRUE(db.closed);
  EXPECT_FALSE(db.Session().Connected());
  EXPECT_EQ(db.Result().Size(), 0u);
}

// Its one operation fails after it has appended a section.
class FailingDbUse : public RecordingDbUse {
 public:
  using RecordingDbUse::RecordingDbUse;
  // Hides the table of TDBUse, so the handler must be passed to RunOperation as a FailingDbUse for
  // "failing" to be found. The entry name has a leading underscore that requests leave out, and it
  // names no failure status, so the default "Error" applies.
  static std::span<const OperationEntry<FailingDbUse>> Operations() {
    static constexpr OperationEntry<FailingDbUse> kOperations[] = {{"_failing", Fail}};
    return kOperations;
  }
  uint64_t appended = 0;

 private:
  static void Fail(FailingDbUse& db, const OperationRequest&) {
    // The table name is unqualified and resolves to the database of the session, here the one
    // named by DbName. The size is kept in a member so that the test can read it after the throw.
    db.appended = db.AppendQuerySection("select * from tbl_user");
    db.ReplyText = "User=" + std::to_string(db.appended) + "\r\n";
    throw std::runtime_error("fails half-way");
  }
};

TEST_F(RunnerTest, AnOperationThatFailsAfterASectionAnswersErrorAndItsFileGoes) {
  InsertUsers();
  context_.settings.result_memory_kib = 0;
  {
    FailingDbUse db(context_);
    RunOperation(db, "failing", LocalRequest());
    EXPECT_EQ(db.ReplyStatus, "Error");
    // The reply text stays as far as the operation had set it.
    EXPECT_EQ(db.ReplyText, "User=" + std::to_string(db.appended) + "\r\n");
    EXPECT_GT(db.appended, 0u);
    EXPECT_EQ(db.Result().Size(), db.appended);
    // The run ended at the error: the session is closed only with the handler.
    EXPECT_FALSE(db.closed);
    // Unlike after a normal run, where the session is already closed at this point.
    EXPECT_TRUE(db.Session().Connected());
    EXPECT_FALSE(TempIsEmpty());
  }
  EXPECT_TRUE(TempIsEmpty());
}

TEST_F(RunnerTest, AKeptSessionGoesBackOnlyWhenItsRequestEndedNormally) {
  InsertUsers();
  // Without a pool in the context, as in the other tests, there is no idle count to check.
  context_.sessions = std::make_shared<MySqlSessionPool>(MySqlSessionPool::Limits{});
  // The idle count goes 0, 1 in the first run. The second takes that session out, giving 0, and
  // returns it, giving 1; had it opened a session of its own, 2 would be idle at the end.
  for (int run = 0; run < 2; ++run) {
    {
      TDBUse db(context_);
      RunOperation(db, "getAllUserMdb", LocalRequest());
      EXPECT_EQ(db.ReplyStatus, "getAllUserMdb");
      EXPECT_EQ(context_.sessions->IdleCount(), 0u) << "in use until the handler goes";
    }
    EXPECT_EQ(context_.sessions->IdleCount(), 1u) << "one session serves both runs";
  }
  {
    // This run takes the one idle session, so the count falls from 1 to 0 and must stay there once
    // the handler is gone. A session returned after the failure would bring it back to 1.
    FailingDbUse db(context_);
    RunOperation(db, "failing", LocalRequest());
    EXPECT_EQ(db.ReplyStatus, "Error");
  }
  EXPECT_EQ(context_.sessions->IdleCount(), 0u) << "the failed run's session is closed";
}

}  // namespace
}  // namespace qmx
