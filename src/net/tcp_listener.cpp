#include "net/tcp_listener.h"

#include <algorithm>
#include <system_error>

#include "platform/child_process.h"
#include "platform/socket_io.h"

namespace qmx {
namespace {

// After a failed accept (no descriptors left, say), before the next try.
constexpr std::chrono::milliseconds kAcceptRetryPause{10};

}  // namespace

TcpListener::TcpListener(Limits limits, Serve serve, Refused refused)
    : limits_(limits), serve_(std::move(serve)), refused_(std::move(refused)) {}

void TcpListener::Activate(uint16_t port) {
  asio::ip::tcp::endpoint endpoint(asio::ip::tcp::v4(), port);
  acceptor_.open(endpoint.protocol());
  // The programs we start must not keep our port.
  platform::SetNotInherited(acceptor_.native_handle());
  acceptor_.set_option(asio::ip::tcp::acceptor::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen(asio::socket_base::max_listen_connections);
  port_ = acceptor_.local_endpoint().port();
  stopping_ = false;
  accept_thread_ = std::thread([this] { AcceptLoop(); });
}

void TcpListener::Deactivate() {
  if (accept_thread_.joinable()) {
    stopping_ = true;
    // A blocked accept returns only for a connection: make one.
    asio::ip::tcp::socket waker(*io_);
    asio::error_code ignored;  // the accept thread may have stopped on its own
    waker.connect({asio::ip::address_v4::loopback(), port_}, ignored);
    accept_thread_.join();
    acceptor_.close(ignored);
  }
  CloseAllClients();
  connection_threads_.JoinAll();
}

void TcpListener::AcceptLoop() {
  while (!stopping_) {
    asio::ip::tcp::socket socket(*io_);
    asio::error_code error;
    acceptor_.accept(socket, error);
    if (stopping_) return;
    if (error) {
      std::this_thread::sleep_for(kAcceptRetryPause);
      continue;
    }
    std::shared_ptr<TcpConnection> connection = Admit(std::move(socket));
    if (!connection) continue;
    try {
      connection_threads_.Start([this, connection] { Run(connection); });
    } catch (const std::system_error&) {
      // No thread for it: the connection ends at once.
      connection->Close();
      Remove(connection);
    }
  }
}

std::shared_ptr<TcpConnection> TcpListener::Admit(asio::ip::tcp::socket socket) {
  platform::SetNotInherited(socket.native_handle());
  asio::error_code error;
  const asio::ip::address address = socket.remote_endpoint(error).address();
  if (error) return nullptr;  // the peer has gone already
  if (!HasRoomFor(address)) {
    if (refused_) refused_();
    return nullptr;
  }
  // A reply is a line and then a file: without this the file's first segment
  // would wait for the client's acknowledgement of the line.
  socket.set_option(asio::ip::tcp::no_delay(true), error);
  std::shared_ptr<TcpConnection> connection;
  try {
    platform::EnableKeepAlive(socket.native_handle(), kKeepAliveIdle, kKeepAliveInterval,
                              kKeepAliveProbes);
    connection = std::make_shared<TcpConnection>(io_, std::move(socket), limits_.send_timeout,
                                                 limits_.idle_timeout);
  } catch (const std::system_error&) {
    return nullptr;  // a socket that takes no options is broken already
  }
  std::lock_guard lock(clients_mutex_);
  clients_.push_back({connection, address});
  return connection;
}

bool TcpListener::HasRoomFor(const asio::ip::address& address) const {
  std::lock_guard lock(clients_mutex_);
  if (clients_.size() >= limits_.max_connections) return false;
  const auto same = std::ranges::count(clients_, address, &Client::address);
  return static_cast<size_t>(same) < limits_.max_per_address;
}

void TcpListener::Run(const std::shared_ptr<TcpConnection>& connection) {
  serve_(connection);
  connection->Close();
  Remove(connection);
}

void TcpListener::Remove(const std::shared_ptr<TcpConnection>& connection) {
  std::lock_guard lock(clients_mutex_);
  std::erase_if(clients_, [&](const Client& client) { return client.connection == connection; });
}

void TcpListener::CloseAllClients() {
  std::lock_guard lock(clients_mutex_);
  for (const Client& client : clients_) client.connection->Close();
}

size_t TcpListener::ClientCount() const {
  std::lock_guard lock(clients_mutex_);
  return clients_.size();
}

}  // namespace qmx
