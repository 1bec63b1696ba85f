// The message port (the server "Server" of the design): every IPv4 address on
// SvPort, each connection on a thread of its own that reads message lines and
// hands them to TRequest, its TClient in ClientList while it is open.
#pragma once

#include <cstdint>
#include <memory>

#include "msgserver/client_list.h"
#include "msgserver/t_request.h"
#include "net/tcp_listener.h"

namespace qmx::sv {

class MessagePort {
 public:
  MessagePort(TRequest& requests, ClientList& clients, TcpListener::Limits limits);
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

 private:
  void Serve(const std::shared_ptr<TcpConnection>& connection);

  TRequest& requests_;
  ClientList& clients_;
  TcpListener listener_;
  bool open_ = false;
};

}  // namespace qmx::sv
