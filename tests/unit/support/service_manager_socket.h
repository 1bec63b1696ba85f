// Test support: a stand-in for the service manager's notification socket.
// While it lives, NOTIFY_SOCKET names it (a path, or an abstract name), so
// that this process and the programs it starts report to it.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include "common/guid.h"
#include "test_support.h"

namespace qmx::test {

class ServiceManagerSocket {
 public:
  enum class Kind { kPath, kAbstract };

  explicit ServiceManagerSocket(Kind kind = Kind::kPath) {
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) throw std::runtime_error("no datagram socket");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string name = kind == Kind::kPath ? (folder_.Path() / "notify").string()
                                           : "@qmx-notify-" + NewGuidText().substr(1, 8);
    std::memcpy(address.sun_path, name.data(), name.size());
    if (kind == Kind::kAbstract) address.sun_path[0] = '\0';
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() +
                                               (kind == Kind::kPath ? 1 : 0));
    if (bind(fd_, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
      close(fd_);
      throw std::runtime_error("cannot bind " + name);
    }
    variable_.emplace("NOTIFY_SOCKET", name);
  }
  ~ServiceManagerSocket() { close(fd_); }
  ServiceManagerSocket(const ServiceManagerSocket&) = delete;
  ServiceManagerSocket& operator=(const ServiceManagerSocket&) = delete;

  // The next message, or nothing within `limit`.
  std::optional<std::string> Receive(std::chrono::milliseconds limit) {
    pollfd ready{.fd = fd_, .events = POLLIN, .revents = 0};
    if (poll(&ready, 1, static_cast<int>(limit.count())) != 1) return std::nullopt;
    char message[4096];
    const ssize_t size = recv(fd_, message, sizeof message, 0);
    if (size < 0) return std::nullopt;
    return std::string(message, static_cast<size_t>(size));
  }

 private:
  TempFolder folder_;
  int fd_ = -1;
  std::optional<ScopedEnvironmentVariable> variable_;
};

}  // namespace qmx::test
