// `DbServer`: the database port's listener. One thread per connection reads
// request lines (and the upload block after one) and hands each request to
// the dispatch; the workers answer on the same connection.
#pragma once

#include <asio.hpp>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/field_list.h"
#include "common/line_io.h"
#include "net/tcp_connection.h"
#include "net/thread_set.h"

namespace qmx {

// One open connection of the client list.
struct TClient {
  std::shared_ptr<TcpConnection> connection;
};

class DbServer {
 public:
  // Gets each well-formed request: its connection, the decoded request line
  // and the upload file's path (empty when the request had no block).
  using Dispatcher = std::function<void(std::shared_ptr<TcpConnection> connection,
                                        const FieldList& request, std::string upload_file)>;

  // Connections beyond this are closed at once: each costs a thread.
  static constexpr size_t kMaxConnections = 512;
  // A request announcing a bigger block ends its connection instead of
  // filling the disk.
  static constexpr uint64_t kMaxUploadBytes = uint64_t{1} << 30;

  // Keepalive probes of accepted connections: a peer that vanished without
  // closing is found about two minutes after it went quiet.
  static constexpr std::chrono::seconds kKeepAliveIdle{60};
  static constexpr std::chrono::seconds kKeepAliveInterval{10};
  static constexpr int kKeepAliveProbes = 6;

  // Upload blocks are stored in `temp_folder`; a reply that the client takes
  // no byte of for `send_timeout` ends its connection.
  DbServer(std::filesystem::path temp_folder, std::chrono::milliseconds send_timeout,
           Dispatcher dispatch);
  ~DbServer() { Deactivate(); }
  DbServer(const DbServer&) = delete;
  DbServer& operator=(const DbServer&) = delete;

  // Listens on every address at `port` (0: a free one) and starts accepting.
  // Throws std::system_error when the port cannot be had.
  void Activate(uint16_t port);
  // Stops accepting, ends every connection and waits for their threads.
  void Deactivate();
  uint16_t Port() const { return port_; }

  // Ends every open connection (the close command); each leaves the list
  // when its thread has seen the end.
  void CloseAllClients();
  size_t ClientCount() const;

 private:
  enum class UploadOutcome { kStored, kDropped, kEnded };

  void AcceptLoop();
  void Serve(const std::shared_ptr<TClient>& client);
  void DbServerConnect(const std::shared_ptr<TClient>& client);
  void DbServerDisconnect(const std::shared_ptr<TClient>& client);
  // Reads and hands on one request; false once the connection has ended.
  bool DbServerExecute(TClient& client, LineReader& reader);
  UploadOutcome ReceiveUpload(TcpConnection& connection, LineReader& reader, uint64_t size,
                              std::string& path);

  std::filesystem::path temp_folder_;
  std::chrono::milliseconds send_timeout_;
  Dispatcher dispatch_;
  std::shared_ptr<asio::io_context> io_ = std::make_shared<asio::io_context>();
  asio::ip::tcp::acceptor acceptor_{*io_};
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread accept_thread_;

  mutable std::mutex clients_mutex_;
  std::vector<std::shared_ptr<TClient>> clients_;
  ThreadSet connection_threads_;
};

}  // namespace qmx
