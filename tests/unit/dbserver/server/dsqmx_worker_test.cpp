// The dispatcher and the workers behind a real listener, with a MySQL
// address where nobody listens: every session fails, which is enough to see
// each family answer on its own connection and the dispatcher's pace.
#include <gtest/gtest.h>

#include <asio.hpp>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/wire_codec.h"
#include "dbserver/server/db_listener.h"
#include "dbserver/server/packet.h"
#include "net/main_thread.h"
#include "test_support.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kErrorDbReply = "?&Cmd=#End#&Proc=#ErrorDb#?\r\n";

uint16_t ClosedPort() {
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor(io, {asio::ip::address_v4::loopback(), 0});
  return acceptor.local_endpoint().port();
}

class DsQmxWorkerTest : public ::testing::Test {
 protected:
  void Start(std::chrono::milliseconds pause, DbServer::Limits limits = {}) {
    auto context = std::make_shared<DbServerContext>();
    context->program_folder = folder_.Path() / "Bin";
    context->temp_folder = folder_.Path() / "Temp";
    context->data_folder = folder_.Path() / "Data";
    fs::create_directory(context->temp_folder);
    context->settings.mysql_host = "127.0.0.1";
    context->settings.mysql_port = ClosedPort();
    packet_ = std::make_unique<TPacket>(WorkerEnvironment{context, main_thread_}, pause);
    packet_->Start();
    server_ = std::make_unique<DbServer>(context->temp_folder, limits,
                                         [this](std::shared_ptr<TcpConnection> connection,
                                                const FieldList& request, std::string upload) {
                                           packet_->Dispatch(std::move(connection), request,
                                                             std::move(upload));
                                         });
    server_->Activate(0);
  }

  void TearDown() override {
    main_thread_->Quit();
    main_runner_.join();
    if (server_) server_->Deactivate();
    if (packet_) {
      EXPECT_TRUE(packet_->Stop(10s));
    }
  }

  asio::ip::tcp::socket Send(std::string_view cmd) {
    asio::ip::tcp::socket socket(io_);
    socket.connect({asio::ip::address_v4::loopback(), server_->Port()});
    std::string line =
        EncodeRequestLine(cmd, "noSuchOp", "", "$mySQL$=root\r\nPassword=x") + "\r\n";
    asio::write(socket, asio::buffer(line));
    return socket;
  }

  static std::string ReadLine(asio::ip::tcp::socket& socket) {
    std::string line;
    asio::read_until(socket, asio::dynamic_buffer(line), "\r\n");
    return line;
  }

  test::TempFolder folder_;
  // Stands in for the program's main thread, which runs the ISAM work.
  std::shared_ptr<MainThread> main_thread_ = std::make_shared<MainThread>();
  std::thread main_runner_{[main_thread = main_thread_] { main_thread->Run(); }};
  std::unique_ptr<TPacket> packet_;
  std::unique_ptr<DbServer> server_;
  asio::io_context io_;
};

TEST_F(DsQmxWorkerTest, EveryFamilyAnswersOnTheRequestsConnection) {
  Start(1ms);
  for (const char* cmd : {"DBUse", "DBCreate", "DBTransfer", "DBUseIsam"}) {
    asio::ip::tcp::socket client = Send(cmd);
    EXPECT_EQ(ReadLine(client), kErrorDbReply) << cmd;
  }
}

TEST_F(DsQmxWorkerTest, DispatcherPausesAfterEveryPass) {
  constexpr auto kPause = 150ms;
  Start(kPause);
  Clock::time_point sent = Clock::now();
  std::vector<asio::ip::tcp::socket> clients;
  for (int i = 0; i < 4; ++i) clients.push_back(Send("DBUse"));
  for (asio::ip::tcp::socket& client : clients) EXPECT_EQ(ReadLine(client), kErrorDbReply);
  // The fourth worker starts three pauses after the first, at the earliest.
  EXPECT_GE(Clock::now() - sent, 3 * kPause);
}

TEST_F(DsQmxWorkerTest, StopDropsRequestsNotYetStarted) {
  Start(10s);
  asio::ip::tcp::socket first = Send("DBUse");
  EXPECT_EQ(ReadLine(first), kErrorDbReply);  // started at once; then the long pause
  asio::ip::tcp::socket second = Send("DBUse");
  asio::ip::tcp::socket third = Send("DBCreate");
  Clock::time_point deadline = Clock::now() + 10s;
  while (packet_->Queue().Count() < 2 && Clock::now() < deadline) std::this_thread::sleep_for(5ms);
  ASSERT_EQ(packet_->Queue().Count(), 2u);
  Clock::time_point stop = Clock::now();
  EXPECT_TRUE(packet_->Stop(10s));
  EXPECT_LT(Clock::now() - stop, 5s);  // the dispatcher's pause does not hold the stop
  EXPECT_EQ(packet_->Queue().Count(), 0u);
  server_->Deactivate();
  for (asio::ip::tcp::socket* client : {&second, &third}) {
    std::string rest;
    asio::error_code error;
    asio::read(*client, asio::dynamic_buffer(rest), error);
    EXPECT_EQ(error, asio::error::eof);
    EXPECT_EQ(rest, "");  // no reply, only the end of the connection
  }
}

// A client that waits for its reply sends nothing meanwhile: its connection
// becomes idle only once the reply has been written.
TEST_F(DsQmxWorkerTest, AClientWaitingForItsReplyIsNotIdle) {
  constexpr auto kIdle = 300ms;
  Start(1ms, {.connections = {.idle_timeout = kIdle}});
  // The ISAM request waits for the main thread, which is busy for a while.
  std::promise<void> busy;
  main_thread_->Post([done = busy.get_future().share()] { done.wait(); });
  asio::ip::tcp::socket client = Send("DBUseIsam");
  std::this_thread::sleep_for(3 * kIdle);
  busy.set_value();
  EXPECT_EQ(ReadLine(client), kErrorDbReply);
  const Clock::time_point answered = Clock::now();
  std::string rest;
  asio::error_code error;
  asio::read(client, asio::dynamic_buffer(rest), error);
  EXPECT_EQ(error, asio::error::eof);
  // Measured from after the reply arrived, so a little less than the idle time.
  EXPECT_GE(Clock::now() - answered, kIdle / 2);
}

}  // namespace
}  // namespace qmx
