#include "net/tcp_connection.h"

#include <system_error>

#include "platform/socket_io.h"

namespace qmx {

TcpConnection::TcpConnection(std::shared_ptr<asio::io_context> io, asio::ip::tcp::socket socket,
                             std::chrono::milliseconds send_stall_limit)
    : io_(std::move(io)), socket_(std::move(socket)) {
  platform::SetSendTimeout(socket_.native_handle(), send_stall_limit);
}

size_t TcpConnection::ReadSome(std::span<char> buffer) {
  asio::error_code error;
  size_t count = socket_.read_some(asio::buffer(buffer.data(), buffer.size()), error);
  if (!error) return count;
  bool was_open = open_.exchange(false);
  if (error == asio::error::eof || !was_open) return 0;
  throw StreamError("read: " + error.message());
}

void TcpConnection::WriteAll(std::string_view bytes) {
  LockWriter().WriteAll(bytes);
}

void TcpConnection::WriteUnlocked(std::string_view bytes) {
  try {
    platform::SendAll(socket_.native_handle(), bytes);
  } catch (const std::system_error& error) {
    // Ended in both directions, so that the connection's reader sees the end
    // too and a peer that stopped reading holds nothing of ours.
    Close();
    throw StreamError(std::string("write: ") + error.what());
  }
}

void TcpConnection::Close() {
  open_ = false;
  asio::error_code ignored;  // a connection the peer already ended cannot be shut down again
  socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
}

size_t TcpConnection::Writer::ReadSome(std::span<char>) {
  throw StreamError("the write side of a connection cannot be read");
}

}  // namespace qmx
