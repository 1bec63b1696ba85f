// The database server program as clients and the message server meet it:
// real TCP, the real program from the staged installation, the private
// MariaDB behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/codepage.h"
#include "common/line_io.h"
#include "common/wire_codec.h"
#include "dsqmx_under_test.h"
#include "platform/child_process.h"
#include "platform/process.h"
#include "platform/window_endpoint.h"
#include "private_mariadb.h"
#include "service_manager_socket.h"
#include "sql/mysql_session.h"
#include "sql/sql_text.h"
#include "test_support.h"

namespace qmx::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char kDatabase[] = "qmx_dsqmx_server";
constexpr int kExitAlreadyRunning = 2;
constexpr int kExitMySqlNotRunning = 3;

// A request that reaches the session and finds no such operation: "ErrorDb".
std::string UnknownOperation(std::string_view cmd = "DBUse", std::string_view file_size = "") {
  return RequestLine(cmd, "noSuchOp", RootFields(kDatabase), file_size);
}

int CloseThroughWindow(DsQmxProcess& program) {
  EXPECT_TRUE(platform::SendCopyData(program.Pid(), "Close"));
  std::optional<int> exit_code = program.WaitForExit();
  EXPECT_TRUE(exit_code.has_value()) << "still running after Close";
  return exit_code.value_or(-1);
}

bool StillRunning(DsQmxProcess& program) {
  return !program.WaitForExit(300ms).has_value();
}

class DsQmxServerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dsqmx_.Start()); }

  // Every test ends with an orderly shutdown; the sanitizers speak through
  // the exit code.
  void TearDown() override {
    if (dsqmx_.Program().WaitForExit(0ms)) return;
    EXPECT_EQ(CloseThroughWindow(dsqmx_.Program()), 0) << dsqmx_.Program().Stderr();
  }

  uint16_t Port() const { return dsqmx_.Port(); }

  void ExpectStillAnswers() {
    DbReply reply = Request(Port(), UnknownOperation());
    EXPECT_TRUE(reply.Received()) << reply.failure;
    EXPECT_EQ(reply.Status(), "ErrorDb");
  }

  // Every client of these tests comes from loopback: one address may hold
  // the whole port, as an office's many machines would.
  DsQmxUnderTest dsqmx_{DsQmxSettings{.server = {{"MaxConnectionsPerAddress", "1024"}}}};
};

TEST_F(DsQmxServerTest, UnknownFamilyGetsNoReplyAndTheConnectionGoesOn) {
  DbTestClient client(Port());
  client.Send(RequestLine("NoSuchFamily", "getAllUserMdb", RootFields(kDatabase)));
  EXPECT_EQ(client.ReadReply(500ms).failure, "no reply within 500 ms");
  client.Send(UnknownOperation());
  DbReply reply = client.ReadReply();
  ASSERT_TRUE(reply.Received()) << reply.failure;
  EXPECT_EQ(reply.Status(), "ErrorDb");
}

TEST_F(DsQmxServerTest, SessionAndOperationFailuresAnswerErrorDb) {
  FieldList wrong_password = FieldList::FromText(RootFields(kDatabase));
  wrong_password.Set("Password", "not-the-password");
  struct Case {
    const char* name;
    std::string request;
  };
  const Case cases[] = {
      {"unknown DBUse operation", UnknownOperation("DBUse")},
      {"unknown DBCreate operation", UnknownOperation("DBCreate")},
      {"unknown DBUseIsam operation", UnknownOperation("DBUseIsam")},
      {"unknown DBTransfer operation", UnknownOperation("DBTransfer")},
      {"family in other letter case", UnknownOperation("dbuse")},
      {"root with a wrong password", RequestLine("DBUse", "getAllUserMdb", wrong_password.Text())},
  };
  for (const Case& c : cases) {
    DbReply reply = Request(Port(), c.request);
    ASSERT_TRUE(reply.Received()) << c.name << ": " << reply.failure;
    EXPECT_EQ(reply.line, "?&Cmd=#End#&Proc=#ErrorDb#?") << c.name;
    EXPECT_TRUE(reply.file.empty()) << c.name;
  }
}

TEST_F(DsQmxServerTest, RequestCutWithTheContinuationMarkIsAnswered) {
  // A long FieldValue makes a line that WriteLongLine cuts into three pieces.
  std::string fields = RootFields(kDatabase) + "Padding=" + std::string(15000, 'p');
  MemoryStream cut("");
  WriteLongLine(cut, EncodeRequestLine("DBUse", "noSuchOp", "", fields));
  ASSERT_GE(std::count(cut.Output().begin(), cut.Output().end(), kContinuationMark), 2);
  DbReply reply = Request(Port(), cut.Output());
  ASSERT_TRUE(reply.Received()) << reply.failure;
  EXPECT_EQ(reply.Status(), "ErrorDb");
}

TEST_F(DsQmxServerTest, UploadsThatNoOperationTakesAreDeletedAndTheNextRequestFollows) {
  // Neither request uses its block (there is no such operation, no such
  // family): neither file may stay in Temp.
  DbTestClient client(Port());
  client.Send(UnknownOperation("DBUse", "12") + "hello\r\nworld" +
              RequestLine("NoSuchFamily", "x", "", "5") + "?\r\n?\x07" + UnknownOperation());
  for (int i = 0; i < 2; ++i) {
    DbReply reply = client.ReadReply();
    ASSERT_TRUE(reply.Received()) << reply.failure;
    EXPECT_EQ(reply.Status(), "ErrorDb");
  }
  EXPECT_EQ(client.ReadReply(300ms).failure, "no reply within 300 ms");
  EXPECT_TRUE(dsqmx_.Installation().WaitUntilNoTempFiles(""))
      << dsqmx_.Installation().TempFiles().size();
}

TEST_F(DsQmxServerTest, MalformedAndOverlongLinesAreDropped) {
  const std::string lines[] = {
      "&Cmd=#DBUse#&Proc=#noSuchOp#?",
      "?&Cmd=#DBUse#&Proc=#noSuchOp#",
      "?&Cmd=#DBUse#&Proc=#noSuchOp#\x07\r\nno end mark",
      "?" + std::string(LineReader::kDefaultMaxLineLength + 1, 'a') + "?",
      "",
  };
  DbTestClient client(Port());
  for (const std::string& line : lines) client.Send(line + "\r\n");
  client.Send(UnknownOperation());
  DbReply reply = client.ReadReply();
  ASSERT_TRUE(reply.Received()) << reply.failure;
  EXPECT_EQ(reply.Status(), "ErrorDb");
  EXPECT_EQ(client.ReadReply(300ms).failure, "no reply within 300 ms");
}

TEST_F(DsQmxServerTest, GarbageIsDroppedWithoutHarm) {
  std::mt19937 random(6719);
  std::string garbage(20000, '\0');
  for (char& c : garbage) c = static_cast<char>(random() & 0xFF);
  {
    // Raw bytes of every kind, then the end of the connection.
    DbTestClient client(Port());
    client.Send(garbage);
  }
  // Lines that cannot start a request, on a connection that goes on.
  std::string lines = garbage;
  std::replace(lines.begin(), lines.end(), '?', 'x');
  DbTestClient client(Port());
  client.Send(lines + "\r\n" + UnknownOperation());
  DbReply reply = client.ReadReply();
  ASSERT_TRUE(reply.Received()) << reply.failure;
  EXPECT_EQ(reply.Status(), "ErrorDb");
  EXPECT_TRUE(dsqmx_.Installation().TempFiles().empty());
}

class DsQmxResultFileTest : public DsQmxServerTest {
 protected:
  void SetUp() override {
    const PrivateMariaDb& server = dsqmx_.Server();
    root_.Connect({server.host, server.port, "", "root", server.root_password, ""});
    root_.Execute(SqlText("drop database if exists ") + kDatabase);
    root_.Execute(SqlText("create database ") + kDatabase);
    root_.Execute(SqlText("create table ") + kDatabase +
                  ".tbl_user (userId varchar(20) not null primary key, userName varchar(30))");
    root_.Execute(SqlText("insert into ") + kDatabase + ".tbl_user values (?, ?), (?, ?)",
                  std::vector<SqlParam>{SqlParam::Text("kim"), SqlParam::Text(Ko("김변호사")),
                                        SqlParam::Text("lee"), SqlParam::Text(Ko("이사무장"))});
    DsQmxServerTest::SetUp();
  }
  void TearDown() override {
    DsQmxServerTest::TearDown();
    root_.Execute(SqlText("drop database if exists ") + kDatabase);
  }

  std::string AllUsers() const {
    return RequestLine("DBUse", "getAllUserMdb", RootFields(kDatabase));
  }

  MySqlSession root_;
};

TEST_F(DsQmxResultFileTest, ResultFileFollowsTheReplyAndIsDeleted) {
  DbTestClient client(Port());
  client.Send(AllUsers());
  DbReply reply = client.ReadReply();
  ASSERT_TRUE(reply.Received()) << reply.failure;
  EXPECT_EQ(reply.Status(), "getAllUserMdb");
  ASSERT_FALSE(reply.file.empty());
  EXPECT_EQ(reply.fields.Get("FileSize"), std::to_string(reply.file.size()));
  EXPECT_EQ(reply.ReplyText().Get("User"), std::to_string(reply.file.size()));
  EXPECT_EQ(reply.file.substr(0, 3), "Ver");
  EXPECT_NE(reply.file.find(Ko("이사무장")), std::string::npos);
  EXPECT_TRUE(dsqmx_.Installation().WaitUntilNoTempFiles(".D$$"));
  // Nothing more after the announced bytes; the connection takes the next request.
  client.Send(UnknownOperation());
  EXPECT_EQ(client.ReadReply().Status(), "ErrorDb");
}

TEST_F(DsQmxResultFileTest, ClientThatLeavesAtOnceLeavesNoFile) {
  for (int i = 0; i < 5; ++i) {
    DbTestClient client(Port());
    client.Send(AllUsers());
  }
  EXPECT_TRUE(dsqmx_.Installation().WaitUntilNoTempFiles(".D$$"));
  ExpectStillAnswers();
  EXPECT_TRUE(dsqmx_.Installation().WaitUntilNoTempFiles(""));
}

TEST_F(DsQmxServerTest, BlockCutShortByTheClientLeavesNoFile) {
  {
    DbTestClient client(Port());
    client.Send(UnknownOperation("DBUse", "1000") + "ten bytes.");
  }
  EXPECT_TRUE(dsqmx_.Installation().WaitUntilNoTempFiles(""));
  ExpectStillAnswers();
  EXPECT_TRUE(dsqmx_.Installation().TempFiles().empty());
}

TEST_F(DsQmxServerTest, TwoHundredConnectionsAtOnce) {
  size_t idle_threads = ThreadCount(dsqmx_.Program().Pid());
  std::vector<std::unique_ptr<DbTestClient>> clients;
  for (int i = 0; i < 200; ++i) {
    clients.push_back(std::make_unique<DbTestClient>(Port()));
    clients.back()->Send(UnknownOperation());
  }
  int answered = 0;
  for (std::unique_ptr<DbTestClient>& client : clients) {
    DbReply reply = client->ReadReply(60s);
    EXPECT_TRUE(reply.Received()) << reply.failure;
    answered += reply.Status() == "ErrorDb";
  }
  EXPECT_EQ(answered, 200);
  clients.clear();
  auto deadline = std::chrono::steady_clock::now() + 20s;
  while (ThreadCount(dsqmx_.Program().Pid()) > idle_threads &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  // At most as many as before the load: the count taken right after start
  // may still include a short-lived thread of the start-up.
  EXPECT_LE(ThreadCount(dsqmx_.Program().Pid()), idle_threads);
  EXPECT_TRUE(dsqmx_.Installation().TempFiles().empty());
  ExpectStillAnswers();
}

TEST_F(DsQmxServerTest, SecondInstanceEndsAtOnce) {
  DsQmxProcess second(dsqmx_.Installation());
  EXPECT_EQ(second.WaitForExit(10s), kExitAlreadyRunning);
  EXPECT_EQ(second.Stderr(), "");  // without a message
  ExpectStillAnswers();
}

TEST_F(DsQmxServerTest, CloseCommandEndsTheProgramAndOtherTextsDoNothing) {
  DbTestClient open_client(Port());
  EXPECT_TRUE(platform::IsWindowAlive(dsqmx_.Program().Pid()));
  EXPECT_TRUE(platform::SendCopyData(dsqmx_.Program().Pid(), "close"));
  EXPECT_TRUE(platform::SendCopyData(dsqmx_.Program().Pid(), "Hello"));
  EXPECT_TRUE(StillRunning(dsqmx_.Program()));
  ExpectStillAnswers();

  EXPECT_EQ(CloseThroughWindow(dsqmx_.Program()), 0);
  EXPECT_TRUE(open_client.SeesEnd());
  EXPECT_FALSE(platform::IsWindowAlive(dsqmx_.Program().Pid()));
  EXPECT_FALSE(fs::exists(platform::WindowEndpointPath(dsqmx_.Program().Pid())));
}

TEST_F(DsQmxServerTest, SigtermEndsTheProgramLikeClose) {
  DbTestClient open_client(Port());
  ASSERT_TRUE(platform::RequestEnd(dsqmx_.Program().Pid()));
  EXPECT_EQ(dsqmx_.Program().WaitForExit(), 0);
  EXPECT_TRUE(open_client.SeesEnd());
  EXPECT_FALSE(platform::IsWindowAlive(dsqmx_.Program().Pid()));
}

// A closed terminal or a service manager's reload ends the program in order
// too, its window endpoint removed, instead of killing it where it stands.
TEST_F(DsQmxServerTest, SighupEndsTheProgramLikeClose) {
  DbTestClient open_client(Port());
  const std::string hang_up = "kill -HUP " + std::to_string(dsqmx_.Program().Pid());
  ASSERT_EQ(std::system(hang_up.c_str()), 0);
  EXPECT_EQ(dsqmx_.Program().WaitForExit(), 0);
  EXPECT_TRUE(open_client.SeesEnd());
  EXPECT_FALSE(fs::exists(platform::WindowEndpointPath(dsqmx_.Program().Pid())));
}

// Under a service manager the program reports when it serves, as the main
// process of its service (also when a restart or the updater started it).
// Its end is no stop of the service: an updater may be at work meanwhile.
TEST(DsQmxServiceManagerTest, ReportsServingAsTheServicesMainProcess) {
  DsQmxInstallation installation;
  test::ServiceManagerSocket manager;
  DsQmxProcess program(installation);
  const std::optional<std::string> ready = manager.Receive(30s);
  ASSERT_TRUE(ready.has_value()) << program.Stderr();
  EXPECT_EQ(*ready, "READY=1\nMAINPID=" + std::to_string(program.Pid()));
  EXPECT_TRUE(program.WaitUntilListening(0ms));
  EXPECT_EQ(CloseThroughWindow(program), 0);
  EXPECT_EQ(manager.Receive(300ms), std::nullopt);
}

// A client connected and answered once, so that it stands in the client
// list; tried again while the connection that found the port still leaves.
std::unique_ptr<DbTestClient> AnsweredClient(uint16_t port) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    auto client = std::make_unique<DbTestClient>(port);
    client->Send(UnknownOperation());
    if (client->ReadReply(2s).Status() == "ErrorDb") return client;
  }
  return nullptr;
}

// Past the connection cap of the settings a connection is closed at once;
// once one of the others leaves, a new one is served.
TEST(DsQmxConnectionCapTest, ConnectionsPastTheCapAreClosedAtOnce) {
  DsQmxInstallation installation({.server = {{"MaxConnections", "2"}}});
  DsQmxProcess program(installation);
  ASSERT_TRUE(program.WaitUntilListening()) << program.Stderr();
  std::unique_ptr<DbTestClient> first = AnsweredClient(installation.Port());
  std::unique_ptr<DbTestClient> second = AnsweredClient(installation.Port());
  ASSERT_TRUE(first && second);
  DbTestClient third(installation.Port());
  EXPECT_TRUE(third.SeesEnd(5s));
  first.reset();
  EXPECT_NE(AnsweredClient(installation.Port()), nullptr);
}

// Uploads and results that an earlier run left behind go at the next start;
// the updater's hand-over files and anything else stay.
TEST(DsQmxStaleFilesTest, StartRemovesTheRequestFilesOfAnEarlierRun) {
  DsQmxInstallation installation;
  const std::string guid = "{5C1E0A34-1111-4E2B-9A57-0C7D2B9F4A10}";
  for (const std::string& name :
       {guid + ".$$$", guid + ".D$$", guid + ".upt", std::string("notes.$$$")})
    std::ofstream(installation.Temp() / name) << "left";
  DsQmxProcess program(installation);
  ASSERT_TRUE(program.WaitUntilListening()) << program.Stderr();
  std::set<std::string> left;
  for (const fs::path& file : installation.TempFiles()) left.insert(file.filename().string());
  EXPECT_EQ(left, (std::set<std::string>{guid + ".upt", "notes.$$$"}));
}

// The private server's executable name and data folder, as start-up finds them.
struct RunningMariaDb {
  std::string exe_name;
  fs::path data_folder;
};

RunningMariaDb FindRunningMariaDb() {
  fs::path folder = fs::path(std::getenv("QMX_TEST_MARIADB")).parent_path();
  std::ifstream pid_file(folder / "mysqld.pid");
  long pid = 0;
  pid_file >> pid;
  for (const platform::ProcessEntry& process : platform::ListProcesses()) {
    if (process.pid == pid) return {process.exe_name, folder / "data"};
  }
  ADD_FAILURE() << "the private MariaDB does not run";
  return {};
}

// Starts DsQMX in `installation` and closes it again; the start state it
// passed to the message server.
std::string StartState(const DsQmxInstallation& installation) {
  DsQmxProcess program(installation);
  EXPECT_TRUE(program.WaitUntilListening()) << program.Stderr();
  std::vector<std::string> arguments =
      installation.MessageServerArguments(10s).value_or(std::vector<std::string>{});
  EXPECT_EQ(CloseThroughWindow(program), 0) << program.Stderr();
  if (arguments.size() != 3) {
    ADD_FAILURE() << "message server started with " << ::testing::PrintToString(arguments);
    return {};
  }
  EXPECT_EQ(arguments[0], "ShowSv");
  EXPECT_EQ(arguments[1], std::to_string(program.Pid()));
  return arguments[2];
}

TEST(DsQmxStartTest, WithoutLocalDatabaseTheStateIsDBNone) {
  DsQmxInstallation installation;
  EXPECT_EQ(StartState(installation), "DBNone");
}

TEST(DsQmxStartTest, LocalStateFollowsTheOfficeDatabaseFolder) {
  RunningMariaDb mariadb = FindRunningMariaDb();
  struct Case {
    const char* name;
    bool office_folder;  // dataqmb exists in the data folder
    bool case_table;     // and holds tbl_suits.frm
    const char* state;
  };
  const Case cases[] = {
      {"no office database", false, false, "DBCreateError"},
      {"office folder without the case table", true, false, "DBCreateError"},
      {"case table", true, true, "OK"},
  };
  for (const Case& c : cases) {
    qmx::test::TempFolder data;
    if (c.office_folder) fs::create_directory(data.Path() / "dataqmb");
    if (c.case_table) qmx::test::WriteTextFile(data.Path() / "dataqmb" / "tbl_suits.frm", "");
    DsQmxSettings settings;
    settings.local_db = true;
    // The first name that runs wins.
    settings.server = {{"MySqlProcess", "qmx-no-such-server," + mariadb.exe_name},
                       {"MySqlDataDir", data.Path().string()}};
    DsQmxInstallation installation(settings);
    EXPECT_EQ(StartState(installation), c.state) << c.name;
    // The user-file folder is made only inside an existing office folder.
    EXPECT_EQ(fs::is_directory(data.Path() / "dataqmb" / "UserFile"), c.office_folder) << c.name;
  }
}

TEST(DsQmxStartTest, DataFolderComesFromTheRunningServer) {
  RunningMariaDb mariadb = FindRunningMariaDb();
  qmx::test::TempFolder files;
  DsQmxSettings settings;
  settings.local_db = true;
  settings.server = {{"MySqlProcess", mariadb.exe_name},
                     {"UserFileFolder", (files.Path() / "UserFile").string()}};
  DsQmxInstallation installation(settings);
  bool created = fs::exists(mariadb.data_folder / "dataqmb" / "tbl_suits.frm");
  EXPECT_EQ(StartState(installation), created ? "OK" : "DBCreateError");
  EXPECT_TRUE(fs::is_directory(files.Path() / "UserFile"));
}

TEST(DsQmxStartTest, NoMySqlServerEndsWithTheNotice) {
  DsQmxSettings settings;
  settings.local_db = true;
  settings.server = {{"MySqlProcess", "qmx-no-such-server"}};
  DsQmxInstallation installation(settings);
  DsQmxProcess program(installation);
  EXPECT_EQ(program.WaitForExit(), kExitMySqlNotRunning);
  EXPECT_EQ(program.Stderr(),
            "[Tarvo] MySql 서버의 작동이 중지되어 있습니다. MySql 서버를 작동한 후 다시 "
            "실행하세요.\n");
  EXPECT_EQ(installation.MessageServerArguments(0ms), std::nullopt);
}

TEST(DsQmxStartTest, MissingMessageServerIsANoticeNotACrash) {
  DsQmxSettings settings;
  settings.message_server = false;
  DsQmxInstallation installation(settings);
  DsQmxProcess program(installation);
  ASSERT_TRUE(program.WaitUntilListening()) << program.Stderr();
  DbReply reply = Request(installation.Port(), UnknownOperation());
  EXPECT_EQ(reply.Status(), "ErrorDb") << reply.failure;
  EXPECT_EQ(CloseThroughWindow(program), 0);
  // The failed request leaves its own error line, which may come before the notice.
  EXPECT_NE(("\n" + program.Stderr()).find("\n[Tarvo] \"SvQMX\""), std::string::npos)
      << program.Stderr();
}

}  // namespace
}  // namespace qmx::testing
