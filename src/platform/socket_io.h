// Socket settings, waits and writes that the portable network library leaves
// out: a write that gives up when the peer stops taking bytes, a wait for
// bytes with a time limit, and keepalive probes that find a peer that
// vanished without closing.
#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>

namespace qmx::platform {

// Makes a write on the socket give up when the peer takes no byte for
// `stall_limit`.
void SetSendTimeout(int native_handle, std::chrono::milliseconds stall_limit);

// Writes all of `bytes` to the connected socket `native_handle`. Throws
// std::system_error when the connection fails, or with std::errc::timed_out
// when the send timeout passes without progress. Never raises SIGPIPE.
void SendAll(int native_handle, std::string_view bytes);

// Writes what the socket takes of `bytes` at once, without waiting, and
// returns the count (0 when its send buffer is full). Throws
// std::system_error when the connection fails. Never raises SIGPIPE.
size_t TrySend(int native_handle, std::string_view bytes);

// Waits until the socket has bytes to read, its peer's end or an error, at
// most `limit`; false when the limit passed first (or a signal came).
bool WaitReadable(int native_handle, std::chrono::milliseconds limit);

// Keepalive probes on the socket: the first after `idle` without traffic,
// then every `interval`, the connection ending after `count` unanswered ones.
void EnableKeepAlive(int native_handle, std::chrono::seconds idle, std::chrono::seconds interval,
                     int count);

// Makes the socket's close drop what it has not sent and reset the
// connection, instead of sending the rest first.
void ResetOnClose(int native_handle);

// True when the socket has bytes waiting or its peer has closed it (or it
// failed); does not wait.
bool HasPendingInput(int native_handle);

}  // namespace qmx::platform
