// The accepting side of a TCP server: one thread accepts on every IPv4
// address and hands each connection to `serve` on a thread of its own; the
// connection is closed when `serve` returns. The list of open connections is
// the server's client list.
#pragma once

#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "net/tcp_connection.h"
#include "net/thread_set.h"

namespace qmx {

class TcpListener {
 public:
  struct Limits {
    // Connections beyond this are closed at once: each costs a thread.
    size_t max_connections = 1024;
    // The same for the connections of one peer address, so that one
    // machine cannot take every place.
    size_t max_per_address = 64;
    // A write that the peer takes no byte of for this long ends its connection.
    std::chrono::milliseconds send_timeout{60'000};
    // A connection on which no byte arrives for this long, while none of its
    // requests is in flight, is ended: each costs a thread and counts
    // against the cap.
    std::chrono::milliseconds idle_timeout{600'000};
  };
  // Keepalive probes of accepted connections: a peer that vanished without
  // closing is found about two minutes after it went quiet.
  static constexpr std::chrono::seconds kKeepAliveIdle{60};
  static constexpr std::chrono::seconds kKeepAliveInterval{10};
  static constexpr int kKeepAliveProbes = 6;

  // Runs one connection on its own thread until it has ended; must not throw.
  using Serve = std::function<void(const std::shared_ptr<TcpConnection>& connection)>;
  // Told of each connection closed at once because the list, or its
  // address's share of it, is full; must not throw.
  using Refused = std::function<void()>;

  TcpListener(Limits limits, Serve serve, Refused refused = {});
  ~TcpListener() { Deactivate(); }
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  // Listens on every address at `port` (0: a free one) and starts accepting.
  // Throws std::system_error when the port cannot be had.
  void Activate(uint16_t port);
  // Stops accepting, ends every connection and waits for their threads.
  void Deactivate();
  uint16_t Port() const { return port_; }

  // Ends every open connection; each leaves the list when its thread has
  // seen the end.
  void CloseAllClients();
  size_t ClientCount() const;

 private:
  void AcceptLoop();
  // Makes the connection of an accepted socket; nothing when the socket is
  // broken or the list is full (the socket closes then).
  std::shared_ptr<TcpConnection> Admit(asio::ip::tcp::socket socket);
  bool HasRoomFor(const asio::ip::address& address) const;
  void Run(const std::shared_ptr<TcpConnection>& connection);
  void Remove(const std::shared_ptr<TcpConnection>& connection);

  Limits limits_;
  Serve serve_;
  Refused refused_;
  std::shared_ptr<asio::io_context> io_ = std::make_shared<asio::io_context>();
  asio::ip::tcp::acceptor acceptor_{*io_};
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread accept_thread_;

  struct Client {
    std::shared_ptr<TcpConnection> connection;
    asio::ip::address address;
  };
  mutable std::mutex clients_mutex_;
  std::vector<Client> clients_;
  ThreadSet connection_threads_;
};

}  // namespace qmx
