#include <gtest/gtest.h>

#include <asio.hpp>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <regex>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/field_list.h"
#include "common/line_io.h"
#include "common/wire_codec.h"
#include "dbserver/server/db_listener.h"
#include "test_support.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What the listener handed on, in order.
class DispatchRecorder {
 public:
  struct Entry {
    FieldList request;
    std::string upload_file;
    std::shared_ptr<TcpConnection> connection;
    // As with the real dispatch, a request is in flight until it is answered.
    std::shared_ptr<const TcpConnection::RequestHold> in_flight;
  };

  DbServer::Dispatcher Dispatcher() {
    return [this](std::shared_ptr<TcpConnection> connection, const FieldList& request,
                  std::string upload_file) {
      auto in_flight = std::make_shared<const TcpConnection::RequestHold>(connection);
      std::lock_guard lock(mutex_);
      entries_.push_back(
          {request, std::move(upload_file), std::move(connection), std::move(in_flight)});
      added_.notify_all();
    };
  }
  // Every request recorded so far counts as answered.
  void AnswerAll() {
    std::lock_guard lock(mutex_);
    for (Entry& entry : entries_) entry.in_flight.reset();
  }
  bool WaitForCount(size_t count) {
    std::unique_lock lock(mutex_);
    return added_.wait_for(lock, 10s, [&] { return entries_.size() >= count; });
  }
  std::vector<Entry> Entries() {
    std::lock_guard lock(mutex_);
    return entries_;
  }
  std::vector<std::string> Procs() {
    std::vector<std::string> procs;
    for (const Entry& entry : Entries()) procs.push_back(entry.request.Get("Proc"));
    return procs;
  }

 private:
  std::mutex mutex_;
  std::condition_variable added_;
  std::vector<Entry> entries_;
};

class DsQmxListenerTest : public ::testing::Test {
 protected:
  // Short, so that the test of a client that stops reading ends soon.
  static constexpr std::chrono::milliseconds kSendTimeout{300};

  explicit DsQmxListenerTest(
      DbServer::Limits limits = {.connections = {.send_timeout = kSendTimeout}})
      : server_(temp_.Path(), limits, recorder_.Dispatcher()) {
    server_.Activate(0);
  }

  asio::ip::tcp::socket Connect() {
    asio::ip::tcp::socket socket(io_);
    socket.connect({asio::ip::address_v4::loopback(), server_.Port()});
    return socket;
  }

  static void Send(asio::ip::tcp::socket& socket, std::string_view bytes) {
    asio::write(socket, asio::buffer(bytes.data(), bytes.size()));
  }

  // Sends the pieces with a pause after each; stops when the server has
  // ended the connection.
  static void Trickle(asio::ip::tcp::socket& socket, const std::vector<std::string>& pieces,
                      std::chrono::milliseconds pause) {
    for (const std::string& piece : pieces) {
      asio::error_code error;
      asio::write(socket, asio::buffer(piece), error);
      if (error) return;
      std::this_thread::sleep_for(pause);
    }
  }

  // Waits, at most 10 s, until a read on one of the clients finds more than
  // nothing yet; that client's index and what its read found: the end of
  // the connection, or no error when a byte came.
  static std::optional<std::pair<size_t, asio::error_code>> FirstRead(
      std::span<asio::ip::tcp::socket> clients) {
    for (asio::ip::tcp::socket& client : clients) client.non_blocking(true);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      for (size_t i = 0; i < clients.size(); ++i) {
        char byte;
        asio::error_code error;
        clients[i].read_some(asio::buffer(&byte, 1), error);
        if (error != asio::error::would_block) return std::pair(i, error);
      }
      std::this_thread::sleep_for(5ms);
    }
    return std::nullopt;
  }

  static bool IsEnd(asio::error_code error) {
    return error == asio::error::eof || error == asio::error::connection_reset;
  }

  // True when the server ends the connection within 10 s without sending
  // anything more.
  static bool SeesEnd(asio::ip::tcp::socket& socket) {
    std::optional<std::pair<size_t, asio::error_code>> read = FirstRead({&socket, 1});
    return read && IsEnd(read->second);
  }

  bool WaitForClientCount(size_t count) {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (server_.ClientCount() != count) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(5ms);
    }
    return true;
  }

  std::vector<fs::path> TempFiles() const {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(temp_.Path())) {
      files.push_back(entry.path());
    }
    return files;
  }

  static std::string Line(std::string_view proc, std::string_view file_size = "") {
    return EncodeRequestLine("DBUse", proc, file_size, "UserId=kim") + "\r\n";
  }

  test::TempFolder temp_;
  DispatchRecorder recorder_;
  DbServer server_;
  asio::io_context io_;
};

TEST_F(DsQmxListenerTest, StoresUploadBlocksAndReadsTheNextLineAfterThem) {
  asio::ip::tcp::socket client = Connect();
  Send(client, Line("first", "12") + "hello\r\nworld" + Line("second", "0") + Line("third"));
  ASSERT_TRUE(recorder_.WaitForCount(3));
  std::vector<DispatchRecorder::Entry> entries = recorder_.Entries();
  EXPECT_EQ(recorder_.Procs(), (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(entries[0].request.Get("FieldValue"), "UserId=kim");
  fs::path upload = entries[0].upload_file;
  EXPECT_EQ(upload.parent_path(), temp_.Path());
  EXPECT_TRUE(
      std::regex_match(upload.filename().string(),
                       std::regex(R"(\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\}\.\$\$\$)")));
  EXPECT_EQ(test::ReadTextFile(upload), "hello\r\nworld");
  EXPECT_EQ(entries[1].upload_file, "");
  EXPECT_EQ(entries[2].upload_file, "");
  EXPECT_EQ(TempFiles(), std::vector<fs::path>{upload});  // the listener never deletes it
}

TEST_F(DsQmxListenerTest, DropsMalformedLinesAndReadsOn) {
  const std::string too_long = "?" + std::string(LineReader::kDefaultMaxLineLength, 'a') + "?";
  const std::vector<std::string> malformed = {
      "&Cmd=#DBUse#&Proc=#noLeadingMark#?",
      "?&Cmd=#DBUse#&Proc=#noTrailingMark#",
      "",
      "plain text",
      "?&Cmd=#DBUse#&Proc=#cut\x07\r\n#badEnd#",  // a continued line that ends wrong
      too_long,
      std::string("\0\x01\xff?", 4),
  };
  asio::ip::tcp::socket client = Connect();
  for (const std::string& line : malformed) Send(client, line + "\r\n");
  Send(client, Line("valid"));
  ASSERT_TRUE(recorder_.WaitForCount(1));
  EXPECT_EQ(recorder_.Procs(), std::vector<std::string>{"valid"});
}

TEST_F(DsQmxListenerTest, JoinsContinuedLines) {
  asio::ip::tcp::socket client = Connect();
  Send(client, "?&Cmd=#DBUse#&Pro\x07\r\nc=#joined#&FieldValue=#a\x07\r\n=b#?\r\n");
  ASSERT_TRUE(recorder_.WaitForCount(1));
  EXPECT_EQ(recorder_.Procs(), std::vector<std::string>{"joined"});
  EXPECT_EQ(recorder_.Entries()[0].request.Get("FieldValue"), "a=b");
}

TEST_F(DsQmxListenerTest, BlockCutShortLeavesNoFileAndNoRequest) {
  {
    asio::ip::tcp::socket client = Connect();
    Send(client, Line("cut", "1000") + "only ten b");
  }
  ASSERT_TRUE(WaitForClientCount(0));
  EXPECT_TRUE(recorder_.Entries().empty());
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(DsQmxListenerTest, OversizedBlockEndsTheConnection) {
  asio::ip::tcp::socket client = Connect();
  Send(client, Line("huge", std::to_string(DbServer::kMaxUploadBytes + 1)) + "some bytes");
  EXPECT_TRUE(SeesEnd(client));
  ASSERT_TRUE(WaitForClientCount(0));
  EXPECT_TRUE(recorder_.Entries().empty());
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(DsQmxListenerTest, RepliesGoBackOnTheRequestsConnection) {
  asio::ip::tcp::socket client = Connect();
  Send(client, Line("ask"));
  ASSERT_TRUE(recorder_.WaitForCount(1));
  std::shared_ptr<TcpConnection> connection = recorder_.Entries()[0].connection;
  std::thread worker([connection] { connection->WriteAll("answer\r\n"); });
  worker.join();
  std::string reply(8, '\0');
  asio::read(client, asio::buffer(reply));
  EXPECT_EQ(reply, "answer\r\n");
}

TEST_F(DsQmxListenerTest, AReplyThatTheClientStopsReadingFailsAfterTheSendTimeout) {
  asio::ip::tcp::socket client = Connect();
  Send(client, Line("ask"));
  ASSERT_TRUE(recorder_.WaitForCount(1));
  std::shared_ptr<TcpConnection> connection = recorder_.Entries()[0].connection;
  // Far more than the socket buffers hold; the client reads none of it.
  const std::string large(64 << 20, 'x');
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(connection->WriteAll(large), StreamError);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  EXPECT_FALSE(connection->IsOpen());
  // The writer is free again: a later reply fails at once instead of waiting.
  EXPECT_THROW(connection->WriteAll("late\r\n"), StreamError);
}

TEST_F(DsQmxListenerTest, CloseAllClientsEndsEveryConnection) {
  std::vector<asio::ip::tcp::socket> clients;
  for (int i = 0; i < 3; ++i) clients.push_back(Connect());
  ASSERT_TRUE(WaitForClientCount(3));
  server_.CloseAllClients();
  for (asio::ip::tcp::socket& client : clients) EXPECT_TRUE(SeesEnd(client));
  EXPECT_TRUE(WaitForClientCount(0));
  // The listener still takes new connections.
  asio::ip::tcp::socket late = Connect();
  Send(late, Line("late"));
  ASSERT_TRUE(recorder_.WaitForCount(1));
  EXPECT_EQ(recorder_.Procs(), std::vector<std::string>{"late"});
}

TEST_F(DsQmxListenerTest, DeactivateEndsOpenConnections) {
  asio::ip::tcp::socket client = Connect();
  ASSERT_TRUE(WaitForClientCount(1));
  server_.Deactivate();
  EXPECT_TRUE(SeesEnd(client));
  EXPECT_EQ(server_.ClientCount(), 0u);
}

// Short limits for clients that send too little.
class DsQmxListenerTimeoutTest : public DsQmxListenerTest {
 protected:
  static constexpr std::chrono::milliseconds kIdle{400};
  static constexpr std::chrono::milliseconds kLineTime{800};
  // Well below the idle time, so that only the line's time can end a line.
  static constexpr std::chrono::milliseconds kPause{100};

  DsQmxListenerTimeoutTest()
      : DsQmxListenerTest({.connections = {.idle_timeout = kIdle}, .line_time = kLineTime}) {}

  static std::vector<std::string> Bytes(std::string_view text) {
    std::vector<std::string> bytes;
    for (char c : text) bytes.emplace_back(1, c);
    return bytes;
  }
};

// Each byte restarts the idle clock; a line must be whole within its time
// however steadily its bytes come; an upload block only must not stall.
TEST_F(DsQmxListenerTimeoutTest, ClientsThatSendTooLittleAreDropped) {
  std::vector<std::string> slow_block = {Line("block", "8")};
  for (const std::string& byte : Bytes("12345678")) slow_block.push_back(byte);
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    bool served;
  };
  const Case cases[] = {
      {"silent", {}, false},
      {"a line a byte at a time", Bytes(Line("line")), false},
      {"a block a byte at a time, longer than a line's time", slow_block, true},
  };
  for (const Case& c : cases) {
    asio::ip::tcp::socket client = Connect();
    const auto start = std::chrono::steady_clock::now();
    Trickle(client, c.pieces, kPause);
    if (c.served) {
      EXPECT_TRUE(recorder_.WaitForCount(1)) << c.name;
    }
    // The served one ends too, once it has been answered and stays quiet.
    recorder_.AnswerAll();
    EXPECT_TRUE(SeesEnd(client)) << c.name;
    if (c.pieces.empty()) {
      EXPECT_GE(std::chrono::steady_clock::now() - start, kIdle);
    }
    const size_t served = recorder_.Entries().size();
    EXPECT_EQ(served, c.served ? 1u : 0u) << c.name;
    if (served > 0) {
      EXPECT_EQ(test::ReadTextFile(recorder_.Entries()[0].upload_file), "12345678");
    }
  }
}

TEST_F(DsQmxListenerTimeoutTest, TheIdleClockStandsWhileARequestIsInFlight) {
  asio::ip::tcp::socket client = Connect();
  Send(client, Line("long search"));
  ASSERT_TRUE(recorder_.WaitForCount(1));
  std::shared_ptr<TcpConnection> connection = recorder_.Entries()[0].connection;
  std::this_thread::sleep_for(3 * kIdle);
  EXPECT_TRUE(connection->IsOpen());
  const auto answered = std::chrono::steady_clock::now();
  recorder_.AnswerAll();
  EXPECT_TRUE(SeesEnd(client));
  EXPECT_GE(std::chrono::steady_clock::now() - answered, kIdle);
}

// A line budget with room for one half-sent line of the size below, not two.
class DsQmxListenerLineMemoryTest : public DsQmxListenerTest {
 protected:
  DsQmxListenerLineMemoryTest() : DsQmxListenerTest({.line_memory = 128 << 10}) {}

  // A request of about 40 kB, in the pieces that a client cuts it into.
  static std::vector<std::string> Pieces(std::string_view proc) {
    MemoryStream cut("");
    WriteLongLine(cut, EncodeRequestLine("DBUse", proc, "", "Padding=" + std::string(40000, 'p')));
    std::vector<std::string> pieces;
    for (size_t start = 0; start < cut.Output().size();) {
      size_t end = cut.Output().find('\n', start) + 1;
      pieces.push_back(cut.Output().substr(start, end - start));
      start = end;
    }
    return pieces;
  }
};

TEST_F(DsQmxListenerLineMemoryTest, ALinePastTheSharedMemoryEndsItsConnectionOnly) {
  const std::vector<std::string> procs = {"first", "second"};
  std::vector<asio::ip::tcp::socket> clients;
  for (const std::string& proc : procs) {
    std::vector<std::string> pieces = Pieces(proc);
    pieces.pop_back();
    clients.push_back(Connect());
    Trickle(clients.back(), pieces, 0ms);
  }
  // Both lines lack their last piece; only one of them can be held.
  std::optional<std::pair<size_t, asio::error_code>> refused = FirstRead(clients);
  ASSERT_TRUE(refused && IsEnd(refused->second));
  const size_t kept = 1 - refused->first;
  clients[kept].non_blocking(false);
  Send(clients[kept], Pieces(procs[kept]).back());
  ASSERT_TRUE(recorder_.WaitForCount(1));
  // With both lines gone their memory is free for the next.
  asio::ip::tcp::socket late = Connect();
  Trickle(late, Pieces("late"), 0ms);
  ASSERT_TRUE(recorder_.WaitForCount(2));
  EXPECT_EQ(recorder_.Procs(), (std::vector<std::string>{procs[kept], "late"}));
}

}  // namespace
}  // namespace qmx
