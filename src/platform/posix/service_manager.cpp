/*
 * Sends one state text as a single datagram to the Unix socket named by NOTIFY_SOCKET. The result
 * is true only when the whole text was handed over; a missing variable, an unusable name or a
 * socket error gives false.
 */
#include "platform/service_manager.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qmx::platform {

bool NotifyServiceManager(std::string_view state) {
  const char* name = std::getenv("NOTIFY_SOCKET");
  if (name == nullptr) return false;
  const std::string_view path(name);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const bool abstract = path.starts_with('@');
  if (path.size() < 2 || path.size() >= sizeof address.sun_path || !(abstract || path[0] == '/')) {
    return false;
  }
  std::memcpy(address.sun_path, path.data(), path.size());
  if (abstract) address.sun_path[0] = '\0';
  // A path counts its terminator, an abstract name must not, since there a further NUL would
  // belong to the name: "/a/b" adds 5 bytes to the offset, "@abc" adds 4.
  const socklen_t length =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + (abstract ? 0 : 1));

  const int socket_fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (socket_fd < 0) return false;
  // Never waits: a manager that takes no message must not hold the program up.
  const ssize_t sent = sendto(socket_fd, state.data(), state.size(), MSG_NOSIGNAL | MSG_DONTWAIT,
                              reinterpret_cast<const sockaddr*>(&address), length);
  close(socket_fd);
  return sent == static_cast<ssize_t>(state.size());
}

}  // namespace qmx::platform
