/*
 * Helpers for sockets that the caller owns; none of them closes the descriptor. SendAll, on a
 * blocking socket, waits until the system has taken all bytes, with the stall limit of
 * SetSendTimeout, while TrySend takes what fits now and never waits. MSG_NOSIGNAL makes a closed
 * peer an error and not a SIGPIPE.
 */
#include "platform/socket_io.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <cerrno>
#include <limits>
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

void SetSendTimeout(int native_handle, std::chrono::milliseconds stall_limit) {
  timeval limit{};
  limit.tv_sec = static_cast<time_t>(stall_limit.count() / 1000);
  // % and * apply from left to right: 1500 ms gives 1 s and 500 * 1000 = 500000 us. A limit of
  // zero means no timeout to the system.
  limit.tv_usec = static_cast<suseconds_t>(stall_limit.count() % 1000 * 1000);
  if (setsockopt(native_handle, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0)
    ThrowErrno("SO_SNDTIMEO");
}

void SendAll(int native_handle, std::string_view bytes) {
  while (!bytes.empty()) {
    // Blocks until the peer takes some bytes, at most the send timeout.
    const ssize_t sent = send(native_handle, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      // The timeout starts anew with each send(), so it limits a stall and not the whole transfer.
      // When an error is thrown, earlier bytes may already be on their way.
      bytes.remove_prefix(static_cast<size_t>(sent));
    } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      throw std::system_error(std::make_error_code(std::errc::timed_out),
                              "the peer took nothing within the send timeout");
    } else if (!(sent < 0 && errno == EINTR)) {
      ThrowErrno("send");
    }
  }
}

size_t TrySend(int native_handle, std::string_view bytes) {
  for (;;) {
    const ssize_t sent =
        send(native_handle, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent >= 0) return static_cast<size_t>(sent);
    // A full send buffer is no error: 0 tells the caller to try again later. A result below
    // bytes.size() leaves the rest to the caller.
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    if (errno != EINTR) ThrowErrno("send");
  }
}

bool WaitReadable(int native_handle, std::chrono::milliseconds limit) {
  pollfd socket{.fd = native_handle, .events = POLLIN, .revents = 0};
  // A negative time would wait for ever.
  const auto milliseconds =
      std::clamp<std::chrono::milliseconds::rep>(limit.count(), 0, std::numeric_limits<int>::max());
  const int ready = poll(&socket, 1, static_cast<int>(milliseconds));
  // A signal ends the wait early with false, just like a timeout. True can also mean a closed or
  // failed connection, which the next read reveals.
  if (ready < 0 && errno != EINTR) ThrowErrno("poll");
  return ready > 0;
}

void EnableKeepAlive(int native_handle, std::chrono::seconds idle, std::chrono::seconds interval,
                     int count) {
  // An idle peer that stops answering is given up after about idle + interval * count: 60 s, 10 s
  // and 3 probes make 90 s.
  SetIntOption(native_handle, SOL_SOCKET, SO_KEEPALIVE, 1, "SO_KEEPALIVE");
  SetIntOption(native_handle, IPPROTO_TCP, TCP_KEEPIDLE, static_cast<int>(idle.count()),
               "TCP_KEEPIDLE");
  SetIntOption(native_handle, IPPROTO_TCP, TCP_KEEPINTVL, static_cast<int>(interval.count()),
               "TCP_KEEPINTVL");
  SetIntOption(native_handle, IPPROTO_TCP, TCP_KEEPCNT, count, "TCP_KEEPCNT");
}

void ResetOnClose(int native_handle) {
  // Linger on with zero seconds: close() drops unsent data and resets the connection.
  const linger abort{1, 0};
  // A socket that takes no option is closed the ordinary way.
  setsockopt(native_handle, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
}

bool HasPendingInput(int native_handle) {
  pollfd socket{native_handle, POLLIN, 0};
  // Returns at once. A hang-up, a socket error or a failed poll() also counts as pending, so true
  // does not promise data.
  return poll(&socket, 1, 0) != 0;
}

}  // namespace qmx::platform
