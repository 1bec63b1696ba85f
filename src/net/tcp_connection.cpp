#include "net/tcp_connection.h"

namespace qmx {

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
  asio::error_code error;
  asio::write(socket_, asio::buffer(bytes.data(), bytes.size()), error);
  if (!error) return;
  open_ = false;
  throw StreamError("write: " + error.message());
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
