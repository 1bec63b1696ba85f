// A stand-in for the database server on 127.0.0.1: it accepts one
// connection, reads one request by the server's reading rule, answers with
// canned bytes and then closes the connection, or keeps it until the client
// closes it.
#pragma once

#include <asio.hpp>
#include <atomic>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "common/field_list.h"
#include "common/line_io.h"
#include "common/wire_codec.h"

namespace qmx::test {

// What the stand-in received.
struct ReceivedRequest {
  bool complete = false;  // a whole request line and its whole upload block
  FieldList line;         // the decoded request line
  std::string upload;
};

class FakeDbServer {
 public:
  enum class AfterAnswer { kClose, kWaitForClient };

  // Serves `connections` connections one after the other, each the same way.
  explicit FakeDbServer(std::string answer, AfterAnswer after = AfterAnswer::kClose,
                        int connections = 1)
      : acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}),
        endpoint_(acceptor_.local_endpoint()),
        answer_(std::move(answer)),
        after_(after),
        connections_(connections),
        thread_([this] { Serve(); }) {}

  ~FakeDbServer() {
    if (!thread_.joinable()) return;
    // Clients that never came leave the thread in accept: come ourselves.
    for (int i = accepted_; i < connections_; ++i) {
      asio::ip::tcp::socket knock(io_);
      asio::error_code ignored;
      knock.connect(endpoint_, ignored);
    }
    thread_.join();
  }
  FakeDbServer(const FakeDbServer&) = delete;
  FakeDbServer& operator=(const FakeDbServer&) = delete;

  int Port() const { return endpoint_.port(); }

  // Waits until the stand-in has closed its last connection; what came on it.
  const ReceivedRequest& Received() {
    if (thread_.joinable()) thread_.join();
    return received_;
  }

 private:
  class SocketStream : public ByteStream {
   public:
    explicit SocketStream(asio::ip::tcp::socket& socket) : socket_(socket) {}
    size_t ReadSome(std::span<char> buffer) override {
      asio::error_code error;
      const size_t count = socket_.read_some(asio::buffer(buffer.data(), buffer.size()), error);
      if (error == asio::error::eof) return 0;
      if (error) throw StreamError(error.message());
      return count;
    }
    void WriteAll(std::string_view bytes) override {
      asio::error_code error;
      asio::write(socket_, asio::buffer(bytes.data(), bytes.size()), error);
      if (error) throw StreamError(error.message());
    }

   private:
    asio::ip::tcp::socket& socket_;
  };

  void Serve() {
    for (int i = 0; i < connections_; ++i) {
      asio::ip::tcp::socket socket(io_);
      asio::error_code error;
      acceptor_.accept(socket, error);
      ++accepted_;
      if (error) return;
      ServeOne(socket);
    }
  }

  void ServeOne(asio::ip::tcp::socket& socket) {
    SocketStream stream(socket);
    received_ = {};
    try {
      LineReader reader(stream);
      const LineResult line = ReadDatabaseLine(reader);
      if (line.outcome == LineOutcome::kComplete) {
        received_.line = DecodeRequestLine(line.line);
        received_.complete =
            reader.ReadBlock(FileSizeOf(received_.line),
                             [this](std::string_view piece) { received_.upload += piece; });
      }
      stream.WriteAll(answer_);
      if (after_ == AfterAnswer::kWaitForClient) {
        char ignored[256];
        while (stream.ReadSome(ignored) > 0) {
        }
      }
    } catch (const StreamError&) {
      // The client went away first; what it sent is recorded.
    }
  }

  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
  asio::ip::tcp::endpoint endpoint_;
  std::string answer_;
  AfterAnswer after_;
  int connections_;
  std::atomic<int> accepted_ = 0;
  ReceivedRequest received_;
  std::thread thread_;
};

}  // namespace qmx::test
