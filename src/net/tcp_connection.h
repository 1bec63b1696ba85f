// One accepted TCP connection as a byte stream. Its own thread reads from it
// while worker threads write replies to it and the close command may end it
// from the main thread.
#pragma once

#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "common/line_io.h"

namespace qmx {

class TcpConnection : public ByteStream {
 public:
  // `io` is the socket's context, kept alive for as long as the socket: a
  // worker may hold the connection after the listener has gone. A write
  // fails, and ends the connection, when the peer takes no byte for
  // `send_stall_limit`: a client that stops reading holds no writer for ever.
  // A read ends the connection when no byte has come for `idle_limit` while
  // no request of the connection is in flight (see RequestHold): a client
  // that went quiet holds no thread for ever.
  // Throws std::system_error when the socket takes no send timeout.
  TcpConnection(std::shared_ptr<asio::io_context> io, asio::ip::tcp::socket socket,
                std::chrono::milliseconds send_stall_limit, std::chrono::milliseconds idle_limit);

  // Only the connection's own thread reads. The end of the peer, a Close, or
  // a wait past the idle limit or the read deadline reads as the end (0) and
  // ends the connection.
  size_t ReadSome(std::span<char> buffer) override;
  void SetReadDeadline(std::optional<Clock::time_point> deadline) override {
    read_deadline_ = deadline;
  }
  // One whole write; writes of different threads never mix.
  void WriteAll(std::string_view bytes) override;
  // Writes what the socket takes at once and returns the count, without
  // waiting for the peer: for writers that must never block. A failure ends
  // the connection as WriteAll's does and throws StreamError.
  size_t TryWrite(std::string_view bytes);

  // The peer's address as text ("127.0.0.1"); empty once it cannot be had.
  std::string PeerAddress() const;

  // Holds the write side for a reply made of several writes (a line and the
  // file after it), so that no other reply comes between them.
  class Writer : public ByteStream {
   public:
    size_t ReadSome(std::span<char> buffer) override;
    void WriteAll(std::string_view bytes) override { connection_.WriteUnlocked(bytes); }

   private:
    friend class TcpConnection;
    explicit Writer(TcpConnection& connection)
        : connection_(connection), lock_(connection.write_mutex_) {}
    TcpConnection& connection_;
    std::unique_lock<std::mutex> lock_;
  };
  Writer LockWriter() { return Writer(*this); }

  // Marks a request of the connection as in flight for as long as it lives:
  // the idle clock stands still meanwhile, since a client that waits for the
  // reply to a long search has nothing to send. The clock starts afresh when
  // the last hold goes (its reply written, or the request dropped).
  class RequestHold {
   public:
    explicit RequestHold(std::shared_ptr<TcpConnection> connection);
    ~RequestHold();
    RequestHold(const RequestHold&) = delete;
    RequestHold& operator=(const RequestHold&) = delete;

   private:
    std::shared_ptr<TcpConnection> connection_;
  };

  // False once either side has ended the connection.
  bool IsOpen() const { return open_; }
  // Ends the connection in both directions: a blocked read returns, later
  // writes fail. Any thread; the socket is released with the object.
  void Close();

 private:
  void WriteUnlocked(std::string_view bytes);
  // Ends the connection after a failed write and throws its StreamError.
  [[noreturn]] void FailWrite(const std::system_error& error);
  // Waits for bytes within the idle limit and the read deadline; false when
  // either passed first.
  bool WaitForBytes();
  // How long the next wait may last; zero or less once a limit has passed.
  std::chrono::milliseconds WaitLeft() const;
  void MarkActive() { last_active_ = Clock::now().time_since_epoch().count(); }

  std::shared_ptr<asio::io_context> io_;
  // Reading, writing and shutting down are each a single system call on the
  // socket's descriptor, which the socket object leaves unchanged until it is
  // destroyed; so they may run on different threads at once.
  asio::ip::tcp::socket socket_;
  std::mutex write_mutex_;
  std::atomic<bool> open_{true};

  const std::chrono::milliseconds idle_limit_;
  std::optional<Clock::time_point> read_deadline_;  // the reading thread's own
  // When the last byte arrived or the last request hold went.
  std::atomic<Clock::rep> last_active_;
  std::atomic<int> requests_in_flight_{0};
};

}  // namespace qmx
