#include "net/tcp_connection.h"

#include <system_error>

#include "platform/socket_io.h"

namespace qmx {

TcpConnection::TcpConnection(std::shared_ptr<asio::io_context> io, asio::ip::tcp::socket socket,
                             std::chrono::milliseconds send_stall_limit,
                             std::chrono::milliseconds idle_limit)
    : io_(std::move(io)), socket_(std::move(socket)), idle_limit_(idle_limit) {
  platform::SetSendTimeout(socket_.native_handle(), send_stall_limit);
  MarkActive();
}

size_t TcpConnection::ReadSome(std::span<char> buffer) {
  if (!WaitForBytes()) {
    Close();
    return 0;
  }
  asio::error_code error;
  size_t count = socket_.read_some(asio::buffer(buffer.data(), buffer.size()), error);
  if (!error) {
    MarkActive();
    return count;
  }
  bool was_open = open_.exchange(false);
  if (error == asio::error::eof || !was_open) return 0;
  throw StreamError("read: " + error.message());
}

bool TcpConnection::WaitForBytes() {
  for (;;) {
    const std::chrono::milliseconds left = WaitLeft();
    if (left <= std::chrono::milliseconds::zero()) return false;
    if (platform::WaitReadable(socket_.native_handle(), left)) return true;
  }
}

std::chrono::milliseconds TcpConnection::WaitLeft() const {
  const Clock::time_point now = Clock::now();
  // With a request in flight the idle clock stands: look again after a whole
  // idle time, by when the request may have been answered.
  Clock::time_point until = requests_in_flight_ > 0
                                ? now + idle_limit_
                                : Clock::time_point(Clock::duration(last_active_)) + idle_limit_;
  if (read_deadline_) until = std::min(until, *read_deadline_);
  return std::chrono::ceil<std::chrono::milliseconds>(until - now);
}

void TcpConnection::WriteAll(std::string_view bytes) {
  LockWriter().WriteAll(bytes);
}

void TcpConnection::WriteUnlocked(std::string_view bytes) {
  try {
    platform::SendAll(socket_.native_handle(), bytes);
  } catch (const std::system_error& error) {
    FailWrite(error);
  }
}

size_t TcpConnection::TryWrite(std::string_view bytes) {
  std::lock_guard lock(write_mutex_);
  try {
    return platform::TrySend(socket_.native_handle(), bytes);
  } catch (const std::system_error& error) {
    FailWrite(error);
  }
}

void TcpConnection::FailWrite(const std::system_error& error) {
  // Ended in both directions, so that the connection's reader sees the end
  // too; and reset when the socket is released, so that the bytes a peer
  // that stopped reading never took are dropped rather than kept and
  // trickled out after the close.
  platform::ResetOnClose(socket_.native_handle());
  Close();
  throw StreamError(std::string("write: ") + error.what());
}

std::string TcpConnection::PeerAddress() const {
  asio::error_code error;
  const asio::ip::tcp::endpoint peer = socket_.remote_endpoint(error);
  return error ? std::string() : peer.address().to_string();
}

void TcpConnection::Close() {
  open_ = false;
  asio::error_code ignored;  // a connection the peer already ended cannot be shut down again
  socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
}

TcpConnection::RequestHold::RequestHold(std::shared_ptr<TcpConnection> connection)
    : connection_(std::move(connection)) {
  ++connection_->requests_in_flight_;
}

TcpConnection::RequestHold::~RequestHold() {
  // The idle time counts from the reply, not from the request.
  connection_->MarkActive();
  --connection_->requests_in_flight_;
}

size_t TcpConnection::Writer::ReadSome(std::span<char>) {
  throw StreamError("the write side of a connection cannot be read");
}

}  // namespace qmx
