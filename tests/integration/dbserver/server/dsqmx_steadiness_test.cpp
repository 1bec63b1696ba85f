// The program under hostile and careless load, against the real program and
// the private MariaDB: a thousand connections at once, the database server
// stopped and started under sixteen clients (kept sessions on and off), and
// clients that never read a large reply; each ends with the program's
// threads and descriptors back where they started.
#include <gtest/gtest.h>
#include <poll.h>

#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/codepage.h"
#include "common/field_list.h"
#include "dsqmx_process.h"
#include "office/office_tables.h"
#include "platform/process.h"
#include "private_mariadb.h"
#include "sql/mysql_session.h"
#include "sql/sql_text.h"
#include "test_support.h"

namespace qmx::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr char kDatabase[] = "qmx_steadiness";
// Answered by the reference-store family without any database: "ErrorDb".
const std::string kStoreRequest = RequestLine("DBUseIsam", "noSuchOp", "");

struct ReadOutcome {
  size_t bytes = 0;
  bool ended = false;  // the program closed or reset the connection
};

// Reads what arrives until the connection ends or `deadline` passes.
ReadOutcome ReadUntilEnd(asio::ip::tcp::socket& socket, Clock::time_point deadline) {
  ReadOutcome outcome;
  socket.non_blocking(true);
  std::vector<char> sink(1 << 16);
  for (;;) {
    asio::error_code error;
    outcome.bytes += socket.read_some(asio::buffer(sink), error);
    if (error == asio::error::would_block) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return outcome;
      pollfd readable{socket.native_handle(), POLLIN, 0};
      poll(&readable, 1, static_cast<int>(left.count()));
      continue;
    }
    if (error) {
      outcome.ended = error == asio::error::eof || error == asio::error::connection_reset;
      return outcome;
    }
  }
}

class DsQmxSteadinessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each client here holds a descriptor of this process.
    platform::RaiseOpenFileLimit();
    const PrivateMariaDb server = LoadPrivateMariaDb();
    MySqlSession admin;
    admin.Connect({server.host, server.port, "", "root", server.root_password, ""});
    admin.Execute(SqlText("drop database if exists ") + kDatabase);
    admin.Execute(SqlText("create database ") + kDatabase);
    MySqlSession office;
    office.Connect({server.host, server.port, "", "root", server.root_password, kDatabase});
    for (const SqlText& statement : SchemaStatements("")) office.Execute(statement);
    office.Execute("insert into tbl_user (userId, userName) values ('kim', ?)",
                   std::vector<SqlParam>{SqlParam::Text(Ko("김변호사"))});
  }
  void TearDown() override {
    const PrivateMariaDb server = LoadPrivateMariaDb();
    MySqlSession admin;
    admin.Connect({server.host, server.port, "", "root", server.root_password, ""});
    admin.Execute(SqlText("drop database if exists ") + kDatabase);
  }

  static std::string OfficeRequest(std::string_view proc, const FieldList& fields = {},
                                   std::string_view file_size = "") {
    return RequestLine("DBUse", proc, RootFields(kDatabase) + fields.Text(), file_size);
  }

  // The program's threads and descriptors once it has answered one request,
  // so that what it sets up then counts as its own.
  struct Counts {
    size_t threads = 0;
    size_t files = 0;
  };
  static Counts Settled(const DsQmxProcess& program, uint16_t port) {
    EXPECT_EQ(Request(port, kStoreRequest).Status(), "ErrorDb");
    return {ThreadCount(program.Pid()), OpenFileCount(program.Pid())};
  }
  static void ExpectBackTo(const DsQmxProcess& program, Counts start) {
    EXPECT_TRUE(WaitUntilBackTo(program.Pid(), start.threads, start.files, 30s))
        << "threads " << ThreadCount(program.Pid()) << " of " << start.threads << ", descriptors "
        << OpenFileCount(program.Pid()) << " of " << start.files;
  }
};

TEST_F(DsQmxSteadinessTest, AThousandConnectionsWithRequestsFlowingOnSome) {
  // Kept sessions close after their idle time, so the counts can come back.
  // All the clients come from loopback: one address may hold the whole port.
  DsQmxInstallation installation(
      {.server = {{"SessionIdleSeconds", "1"}, {"MaxConnectionsPerAddress", "1024"}}});
  DsQmxProcess program(installation);
  ASSERT_TRUE(program.WaitUntilListening()) << program.Stderr();
  const uint16_t port = installation.Port();
  const Counts start = Settled(program, port);

  std::vector<std::unique_ptr<DbTestClient>> clients;
  for (int i = 0; i < 1000; ++i) clients.push_back(std::make_unique<DbTestClient>(port));
  for (size_t i = 0; i < clients.size(); i += 25) {
    clients[i]->Send(kStoreRequest);
    clients[i]->Send(OfficeRequest("getAllUserMdb"));
  }
  for (size_t i = 0; i < clients.size(); i += 25) {
    // The store's answer and the office's may come in either order.
    std::set<std::string> statuses;
    for (int reply = 0; reply < 2; ++reply) statuses.insert(clients[i]->ReadReply().Status());
    EXPECT_EQ(statuses, (std::set<std::string>{"ErrorDb", "getAllUserMdb"})) << i;
  }
  EXPECT_EQ(Request(port, OfficeRequest("getAllUserMdb")).Status(), "getAllUserMdb");
  clients.clear();
  ExpectBackTo(program, start);
}

// Sixteen clients ask the office database, each request on a new connection
// as the desktop clients do, while the database server stops and starts.
TEST_F(DsQmxSteadinessTest, EveryRequestIsAnsweredThroughADatabaseRestart) {
  const std::filesystem::path server_folder =
      std::filesystem::path(std::getenv("QMX_TEST_MARIADB")).parent_path();
  const auto control_server = [&](const char* action) {
    test::TempFolder folder;
    return test::RunProgram(folder.Path(), QMX_MARIADB_SCRIPT, {action, server_folder.string()})
        .exit_code;
  };
  for (const char* reuse : {"-1", "0"}) {
    SCOPED_TRACE(std::string("SessionReuse ") + reuse);
    DsQmxInstallation installation({.dispatch_pause_ms = 0, .server = {{"SessionReuse", reuse}}});
    DsQmxProcess program(installation);
    ASSERT_TRUE(program.WaitUntilListening()) << program.Stderr();
    const uint16_t port = installation.Port();
    const std::string request = OfficeRequest("getAllUserMdb");

    struct Answer {
      Clock::time_point sent;
      std::string status;  // or the failure
    };
    std::mutex answers_mutex;
    std::vector<Answer> answers;
    std::atomic<bool> stop{false};
    std::vector<std::thread> clients;
    for (int i = 0; i < 16; ++i) {
      clients.emplace_back([&] {
        while (!stop) {
          const Clock::time_point sent = Clock::now();
          DbReply reply = Request(port, request, 15s);
          std::lock_guard lock(answers_mutex);
          answers.push_back({sent, reply.Received() ? reply.Status() : reply.failure});
        }
      });
    }
    std::this_thread::sleep_for(1s);
    const Clock::time_point down = Clock::now();
    EXPECT_EQ(control_server("stop"), 0);
    std::this_thread::sleep_for(1s);
    const Clock::time_point starting = Clock::now();
    ASSERT_EQ(control_server("start"), 0) << "the private server did not come back";
    const Clock::time_point back = Clock::now();
    std::this_thread::sleep_for(4s);
    stop = true;
    for (std::thread& client : clients) client.join();

    size_t refused = 0, late_failures = 0, after_return = 0;
    for (const Answer& answer : answers) {
      EXPECT_TRUE(answer.status == "getAllUserMdb" || answer.status == "ErrorDb" ||
                  answer.status == "Error")
          << answer.status;
      if (answer.sent > down && answer.sent < starting && answer.status == "ErrorDb") ++refused;
      if (answer.sent > back + 2s) {
        ++after_return;
        late_failures += answer.status != "getAllUserMdb";
      }
    }
    EXPECT_GT(refused, 0u) << "no request was refused while the server was down";
    EXPECT_GT(after_return, 0u);
    EXPECT_EQ(late_failures, 0u) << "of " << after_return << " sent 2 s after the return";
    EXPECT_TRUE(platform::RequestEnd(program.Pid()));
    EXPECT_EQ(program.WaitForExit(), 0) << program.Stderr();
  }
}

// A client that asks for a large stored document and never reads it holds
// its worker only until the send timeout, and never the operations of others.
TEST_F(DsQmxSteadinessTest, ClientsThatNeverReadHoldNobodyElseUp) {
  test::TempFolder files;
  DsQmxInstallation installation({.local_db = true,
                                  .dispatch_pause_ms = 0,
                                  .server = {{"UserFileFolder", files.Path().string()},
                                             {"SendTimeoutSeconds", "3"},
                                             {"SessionIdleSeconds", "1"}}});
  DsQmxProcess program(installation);
  ASSERT_TRUE(program.WaitUntilListening()) << program.Stderr();
  const uint16_t port = installation.Port();

  FieldList document;
  for (const auto& [name, value] : {std::pair{"user_key", "big"},
                                    {"doc_name", "big"},
                                    {"doc_ext", "bin"},
                                    {"doc_content", ""},
                                    {"write_user", "kim"},
                                    {"view_type", "ALL"}})
    document.Set(name, value);
  const std::string bytes(8 << 20, 'x');  // far more than socket buffers hold
  ASSERT_EQ(
      Request(port, OfficeRequest("addUserFile", document, std::to_string(bytes.size())) + bytes)
          .Status(),
      "addUserFile");
  const Counts start = Settled(program, port);

  FieldList open;
  open.Set("user_key", "big");
  const std::string fetch = OfficeRequest("getSaveUserFileSuit", open);
  asio::io_context io;
  std::vector<asio::ip::tcp::socket> stuck;
  for (int i = 0; i < 300; ++i) {
    asio::ip::tcp::socket& socket = stuck.emplace_back(io);
    socket.open(asio::ip::tcp::v4());
    socket.set_option(asio::socket_base::receive_buffer_size(4096));
    socket.connect({asio::ip::address_v4::loopback(), port});
    asio::write(socket, asio::buffer(fetch));
  }
  // Their workers are all writing once each client has bytes waiting.
  const Clock::time_point writing_by = Clock::now() + 20s;
  for (asio::ip::tcp::socket& socket : stuck) {
    while (socket.available() == 0 && Clock::now() < writing_by) std::this_thread::sleep_for(5ms);
  }
  const Clock::time_point asked = Clock::now();
  DbReply reply = Request(port, OfficeRequest("getAllUserMdb"), 5s);
  EXPECT_EQ(reply.Status(), "getAllUserMdb") << reply.failure;
  EXPECT_LT(Clock::now() - asked, 1s);

  // Past the send timeout the program has let go of them, dropping what they
  // never took: reading now finds the end after whatever their buffers held.
  // A client whose kernel happened to take the whole reply is not stuck.
  std::this_thread::sleep_for(4s);
  const size_t whole = bytes.size() + 200;  // the file and its reply line, about
  size_t cut = 0;
  for (asio::ip::tcp::socket& socket : stuck) {
    const ReadOutcome outcome = ReadUntilEnd(socket, Clock::now() + 10s);
    EXPECT_TRUE(outcome.ended || outcome.bytes >= bytes.size()) << outcome.bytes;
    cut += outcome.ended && outcome.bytes < whole;
  }
  EXPECT_GT(cut, stuck.size() / 2) << "the send timeout dropped too few";
  stuck.clear();
  ExpectBackTo(program, start);
}

}  // namespace
}  // namespace qmx::testing
