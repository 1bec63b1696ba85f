// A desktop client of the message port as the tests play it: it connects to
// 127.0.0.1, sends message lines and reads the notices the server writes,
// each within a time limit, and can tell that nothing came.
#pragma once

#include <asio.hpp>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "common/wire_codec.h"

namespace qmx::test {

class MessageTestClient {
 public:
  // Throws when nobody listens.
  explicit MessageTestClient(uint16_t port) {
    socket_.connect({asio::ip::address_v4::loopback(), port});
  }

  void Send(const MessageParts& parts) { SendRaw(EncodeMessageLine(parts) + "\r\n"); }
  void SendRaw(std::string_view bytes) { asio::write(socket_, asio::buffer(bytes)); }

  // The next line without its line end; nothing when none came within
  // `limit` or the connection ended.
  std::optional<std::string> ReadLine(
      std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    std::optional<std::string> line;
    asio::async_read_until(socket_, asio::dynamic_buffer(buffer_), '\n',
                           [&](const asio::error_code& error, size_t length) {
                             if (error) return;
                             std::string text = buffer_.substr(0, length - 1);
                             if (!text.empty() && text.back() == '\r') text.pop_back();
                             buffer_.erase(0, length);
                             line = std::move(text);
                           });
    RunFor(limit);
    return line;
  }

  // The next notice, decoded; nothing as for ReadLine.
  std::optional<MessageParts> Read(
      std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    std::optional<std::string> line = ReadLine(limit);
    if (!line) return std::nullopt;
    return DecodeMessageLine(*line);
  }

  // True when no line arrives within `quiet`.
  bool Silent(std::chrono::milliseconds quiet = std::chrono::milliseconds(300)) {
    return !ReadLine(quiet).has_value();
  }

  // True when the server ends the connection within `limit`.
  bool SeesEnd(std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    bool ended = false;
    char byte;
    socket_.async_read_some(asio::buffer(&byte, 1), [&](const asio::error_code& error, size_t) {
      ended = error == asio::error::eof || error == asio::error::connection_reset;
    });
    RunFor(limit);
    return ended;
  }

  void Close() {
    asio::error_code ignored;
    socket_.close(ignored);
  }

 private:
  // Runs the read started last for at most `limit`.
  void RunFor(std::chrono::milliseconds limit) {
    io_.restart();
    io_.run_for(limit);
    if (!io_.stopped()) {
      // A cancelled read still completes: let its handler run before leaving.
      socket_.cancel();
      io_.restart();
      io_.run();
    }
  }

  asio::io_context io_;
  asio::ip::tcp::socket socket_{io_};
  std::string buffer_;
};

}  // namespace qmx::test
