// The accepting side on its own: every connection is served on a thread of
// its own, a full list closes newcomers at once and says so, a client that
// stays silent is ended after the idle limit, and Deactivate ends every open
// connection and waits for its thread.
#include "net/tcp_listener.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "common/line_io.h"

namespace qmx {
namespace {

using namespace std::chrono_literals;
using asio::ip::tcp;

bool WaitUntil(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Answers every line with the same line until the connection ends.
void Echo(const std::shared_ptr<TcpConnection>& connection) {
  LineReader reader(*connection);
  std::string line;
  while (reader.ReadLine(line) == LineReader::Status::kLine) connection->WriteAll(line + "\n");
}

class Client {
 public:
  explicit Client(uint16_t port) {
    socket_.connect({asio::ip::address_v4::loopback(), port});
    // A server that never answers fails the test instead of hanging it.
    const timeval limit{.tv_sec = 10, .tv_usec = 0};
    setsockopt(socket_.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }

  void Send(const std::string& bytes) { asio::write(socket_, asio::buffer(bytes)); }
  std::string ReadLine() {
    asio::read_until(socket_, buffer_, '\n');
    std::string line;
    std::istream in(&buffer_);
    std::getline(in, line);
    return line;
  }
  // True when the server has closed the connection: the read ends without a
  // byte.
  bool EndedByServer() {
    char byte;
    asio::error_code error;
    socket_.read_some(asio::buffer(&byte, 1), error);
    return error == asio::error::eof || error == asio::error::connection_reset;
  }

 private:
  asio::io_context io_;
  tcp::socket socket_{io_};
  asio::streambuf buffer_;
};

TEST(TcpListener, ServesEachConnectionOnItsOwnThread) {
  TcpListener listener({}, Echo);
  listener.Activate(0);
  ASSERT_NE(listener.Port(), 0);

  // The first client holds its connection with half a line; the second is
  // answered all the same.
  Client waiting(listener.Port());
  waiting.Send("not yet");
  Client answered(listener.Port());
  answered.Send("hello\n");
  EXPECT_EQ(answered.ReadLine(), "hello");
  waiting.Send(" done\n");
  EXPECT_EQ(waiting.ReadLine(), "not yet done");
  EXPECT_EQ(listener.ClientCount(), 2u);
}

TEST(TcpListener, AFullListClosesNewcomersAtOnceAndCountsThem) {
  std::atomic<int> refused{0};
  TcpListener listener({.max_connections = 2}, Echo, [&] { ++refused; });
  listener.Activate(0);
  auto first = std::make_unique<Client>(listener.Port());
  Client second(listener.Port());
  ASSERT_TRUE(WaitUntil([&] { return listener.ClientCount() == 2; }));

  Client third(listener.Port());
  EXPECT_TRUE(third.EndedByServer());
  EXPECT_EQ(refused, 1);

  // A place that comes free is taken by the next client.
  first.reset();
  ASSERT_TRUE(WaitUntil([&] { return listener.ClientCount() == 1; }));
  Client fourth(listener.Port());
  fourth.Send("in\n");
  EXPECT_EQ(fourth.ReadLine(), "in");
  EXPECT_EQ(refused, 1);
}

TEST(TcpListener, ASilentClientIsEndedAfterTheIdleLimit) {
  TcpListener listener({.idle_timeout = 200ms}, Echo);
  listener.Activate(0);
  const auto start = std::chrono::steady_clock::now();
  Client silent(listener.Port());
  Client speaking(listener.Port());
  // Each line within the limit starts the idle clock afresh.
  for (int i = 0; i < 4; ++i) {
    std::this_thread::sleep_for(100ms);
    speaking.Send("still here\n");
    EXPECT_EQ(speaking.ReadLine(), "still here");
  }
  EXPECT_TRUE(silent.EndedByServer());
  EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);
  EXPECT_TRUE(WaitUntil([&] { return listener.ClientCount() == 1; }));
}

TEST(TcpListener, DeactivateEndsEveryConnectionAndWaitsForItsThread) {
  std::atomic<int> served{0};
  TcpListener listener({}, [&](const std::shared_ptr<TcpConnection>& connection) {
    Echo(connection);
    ++served;
  });
  listener.Activate(0);
  Client first(listener.Port());
  Client second(listener.Port());
  ASSERT_TRUE(WaitUntil([&] { return listener.ClientCount() == 2; }));

  listener.Deactivate();
  EXPECT_EQ(served, 2);
  EXPECT_EQ(listener.ClientCount(), 0u);
  EXPECT_TRUE(first.EndedByServer());
  EXPECT_TRUE(second.EndedByServer());
}

TEST(TcpListener, APortInUseIsAnError) {
  TcpListener holder({}, Echo);
  holder.Activate(0);
  TcpListener second({}, Echo);
  EXPECT_THROW(second.Activate(holder.Port()), std::system_error);
}

}  // namespace
}  // namespace qmx
