#include "platform/socket_io.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace qmx::platform {
namespace {

[[noreturn]] void ThrowErrno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

void SetIntOption(int native_handle, int level, int name, int value, const char* what) {
  if (setsockopt(native_handle, level, name, &value, sizeof value) != 0) ThrowErrno(what);
}

}  // namespace

void SendAll(int native_handle, std::string_view bytes, std::chrono::milliseconds stall_limit) {
  while (!bytes.empty()) {
    // Never blocks: the wait for room is the poll below, which has a limit.
    const ssize_t sent =
        send(native_handle, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent > 0) {
      bytes.remove_prefix(static_cast<size_t>(sent));
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) ThrowErrno("send");
    pollfd room{native_handle, POLLOUT, 0};
    const int ready = poll(&room, 1, static_cast<int>(stall_limit.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) ThrowErrno("poll");
    if (ready == 0) {
      throw std::system_error(
          std::make_error_code(std::errc::timed_out),
          "the peer took nothing for " + std::to_string(stall_limit.count()) + " ms");
    }
  }
}

void EnableKeepAlive(int native_handle, std::chrono::seconds idle, std::chrono::seconds interval,
                     int count) {
  SetIntOption(native_handle, SOL_SOCKET, SO_KEEPALIVE, 1, "SO_KEEPALIVE");
  SetIntOption(native_handle, IPPROTO_TCP, TCP_KEEPIDLE, static_cast<int>(idle.count()),
               "TCP_KEEPIDLE");
  SetIntOption(native_handle, IPPROTO_TCP, TCP_KEEPINTVL, static_cast<int>(interval.count()),
               "TCP_KEEPINTVL");
  SetIntOption(native_handle, IPPROTO_TCP, TCP_KEEPCNT, count, "TCP_KEEPCNT");
}

}  // namespace qmx::platform
