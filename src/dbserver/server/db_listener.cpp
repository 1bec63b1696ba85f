#include "dbserver/server/db_listener.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <system_error>

#include "common/guid.h"
#include "common/wire_codec.h"
#include "platform/child_process.h"
#include "platform/socket_io.h"

namespace qmx {
namespace {

// After a failed accept (no descriptors left, say), before the next try.
constexpr std::chrono::milliseconds kAcceptRetryPause{10};

}  // namespace

DbServer::DbServer(std::filesystem::path temp_folder, std::chrono::milliseconds send_timeout,
                   Dispatcher dispatch)
    : temp_folder_(std::move(temp_folder)),
      send_timeout_(send_timeout),
      dispatch_(std::move(dispatch)) {}

void DbServer::Activate(uint16_t port) {
  asio::ip::tcp::endpoint endpoint(asio::ip::tcp::v4(), port);
  acceptor_.open(endpoint.protocol());
  // The programs we start (the message server) must not keep our port.
  platform::SetNotInherited(acceptor_.native_handle());
  acceptor_.set_option(asio::ip::tcp::acceptor::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen(asio::socket_base::max_listen_connections);
  port_ = acceptor_.local_endpoint().port();
  stopping_ = false;
  accept_thread_ = std::thread([this] { AcceptLoop(); });
}

void DbServer::Deactivate() {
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

void DbServer::AcceptLoop() {
  while (!stopping_) {
    asio::ip::tcp::socket socket(*io_);
    asio::error_code error;
    acceptor_.accept(socket, error);
    if (stopping_) return;
    if (error) {
      std::this_thread::sleep_for(kAcceptRetryPause);
      continue;
    }
    platform::SetNotInherited(socket.native_handle());
    if (ClientCount() >= kMaxConnections) continue;  // the socket closes here
    // A reply is a line and then the result file: without this the file's
    // first segment would wait for the client's acknowledgement of the line.
    socket.set_option(asio::ip::tcp::no_delay(true), error);
    try {
      platform::EnableKeepAlive(socket.native_handle(), kKeepAliveIdle, kKeepAliveInterval,
                                kKeepAliveProbes);
    } catch (const std::system_error&) {
      continue;  // a socket that takes no options is broken already: it closes here
    }
    auto client = std::make_shared<TClient>();
    client->connection = std::make_shared<TcpConnection>(io_, std::move(socket), send_timeout_);
    DbServerConnect(client);
    try {
      connection_threads_.Start([this, client] { Serve(client); });
    } catch (const std::system_error&) {
      // No thread for it: the connection ends at once.
      client->connection->Close();
      DbServerDisconnect(client);
    }
  }
}

void DbServer::Serve(const std::shared_ptr<TClient>& client) {
  LineReader reader(*client->connection);
  for (bool open = true; open && client->connection->IsOpen();) {
    try {
      open = DbServerExecute(*client, reader);
    } catch (const StreamError&) {
      open = false;  // the connection failed: it ends like one the peer closed
    } catch (const std::exception&) {
      // Only this request is lost, without an answer; the connection reads on.
    }
  }
  client->connection->Close();
  DbServerDisconnect(client);
}

void DbServer::DbServerConnect(const std::shared_ptr<TClient>& client) {
  std::lock_guard lock(clients_mutex_);
  clients_.push_back(client);
}

void DbServer::DbServerDisconnect(const std::shared_ptr<TClient>& client) {
  std::lock_guard lock(clients_mutex_);
  std::erase(clients_, client);
}

void DbServer::CloseAllClients() {
  std::lock_guard lock(clients_mutex_);
  for (const std::shared_ptr<TClient>& client : clients_) client->connection->Close();
}

size_t DbServer::ClientCount() const {
  std::lock_guard lock(clients_mutex_);
  return clients_.size();
}

bool DbServer::DbServerExecute(TClient& client, LineReader& reader) {
  LineResult line = ReadDatabaseLine(reader);
  if (line.outcome == LineOutcome::kEnd) return false;
  if (line.outcome == LineOutcome::kDropped) return true;
  FieldList request = DecodeRequestLine(line.line);
  std::string upload_file;
  if (uint64_t size = FileSizeOf(request); size > 0) {
    UploadOutcome outcome = ReceiveUpload(*client.connection, reader, size, upload_file);
    if (outcome == UploadOutcome::kEnded) return false;
    if (outcome == UploadOutcome::kDropped) return true;
  }
  // The connection thread does not wait for the answer: a worker writes it.
  dispatch_(client.connection, request, std::move(upload_file));
  return true;
}

// The block is counted exactly. One that cannot be stored is still read to
// its end, so that the next line is found; one cut short by the end of the
// connection leaves no file behind.
DbServer::UploadOutcome DbServer::ReceiveUpload(TcpConnection& connection, LineReader& reader,
                                                uint64_t size, std::string& path) {
  if (size > kMaxUploadBytes) {
    connection.Close();
    return UploadOutcome::kEnded;
  }
  std::filesystem::path file_path = temp_folder_ / (NewGuidText() + ".$$$");
  std::ofstream file(file_path, std::ios::binary);
  bool stored = file.is_open();
  bool complete = reader.ReadBlock(size, [&](std::string_view piece) {
    if (stored)
      stored =
          static_cast<bool>(file.write(piece.data(), static_cast<std::streamsize>(piece.size())));
  });
  if (file.is_open()) {
    file.close();
    stored = stored && !file.fail();
  }
  if (complete && stored) {
    path = file_path.string();
    return UploadOutcome::kStored;
  }
  std::error_code ignored;  // a file that was never created
  std::filesystem::remove(file_path, ignored);
  return complete ? UploadOutcome::kDropped : UploadOutcome::kEnded;
}

}  // namespace qmx
