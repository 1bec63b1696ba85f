#include <gtest/gtest.h>

#include <asio.hpp>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "common/field_list.h"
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
  };

  DbServer::Dispatcher Dispatcher() {
    return [this](std::shared_ptr<TcpConnection> connection, const FieldList& request,
                  std::string upload_file) {
      std::lock_guard lock(mutex_);
      entries_.push_back({request, std::move(upload_file), std::move(connection)});
      added_.notify_all();
    };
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

  DsQmxListenerTest()
      : server_(temp_.Path(), TcpListener::Limits{.send_timeout = kSendTimeout},
                recorder_.Dispatcher()) {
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

  // True when the server ends the connection without sending anything more.
  static bool SeesEnd(asio::ip::tcp::socket& socket) {
    char byte;
    asio::error_code error;
    socket.read_some(asio::buffer(&byte, 1), error);
    return error == asio::error::eof || error == asio::error::connection_reset;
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

}  // namespace
}  // namespace qmx
