// The message port: every IPv4 address on SvPort, each connection on a thread
// of its own that reads message lines and hands them to TRequest, its TClient
// in ClientList while it is open. It counts, for `qmxctl stats`, the commands
// it ran (calls and time), the connections it accepted and refused and the
// clients it dropped for not reading.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "common/call_stats.h"
#include "msgserver/port/client_list.h"
#include "msgserver/port/t_request.h"
#include "net/tcp_listener.h"
#include "net/thread_set.h"

namespace qmx::sv {

class MessagePort {
 public:
  // `queue_limit`: the bytes of notices a client may leave unread before it
  // is disconnected (message_queue_kib). `line_time`: a line that has begun
  // must end within it, or its connection ends.
  MessagePort(TRequest& requests, ClientList& clients, TcpListener::Limits limits,
              size_t queue_limit, std::chrono::milliseconds line_time);
  ~MessagePort();
  MessagePort(const MessagePort&) = delete;
  MessagePort& operator=(const MessagePort&) = delete;

  // Opens the port unless it is open already. Throws std::system_error when
  // the port cannot be had.
  void EnsureOpen(uint16_t port);
  bool IsOpen() const;
  uint16_t Port() const;
  // Ends every connection and stops listening (the program's end).
  void Close();

  // Group "command": a row per command name ("(unknown)" for lines that ran
  // none); group "port": "connections accepted", "connections refused" (the
  // connection cap), "clients dropped" (unread notices past queue_limit).
  CallStats& Stats() { return *stats_; }

 private:
  void Serve(const std::shared_ptr<TcpConnection>& connection);
  // Runs one complete line's command and counts it.
  void HandleLine(std::string_view line, const std::shared_ptr<TClient>& client);

  TRequest& requests_;
  ClientList& clients_;
  const size_t queue_limit_;
  const std::chrono::milliseconds line_time_;
  const std::shared_ptr<CallStats> stats_ = std::make_shared<CallStats>();
  // Drain the clients' queues; made before the listener so that they outlive
  // every connection.
  ThreadSet flush_threads_;
  TcpListener listener_;
  bool open_ = false;
};

}  // namespace qmx::sv
