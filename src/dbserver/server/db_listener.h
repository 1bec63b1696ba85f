// `DbServer`: the database port's listener. One thread per connection reads
// request lines (and the upload block after one) and hands each request to
// the dispatch; the workers answer on the same connection.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "common/field_list.h"
#include "common/line_io.h"
#include "common/line_memory_budget.h"
#include "net/tcp_connection.h"
#include "net/tcp_listener.h"

namespace qmx {

class DbServer {
 public:
  // Gets each well-formed request: its connection, the decoded request line
  // and the upload file's path (empty when the request had no block).
  using Dispatcher = std::function<void(std::shared_ptr<TcpConnection> connection,
                                        const FieldList& request, std::string upload_file)>;

  // A request announcing a bigger block ends its connection instead of
  // filling the disk.
  static constexpr uint64_t kMaxUploadBytes = uint64_t{1} << 30;

  struct Limits {
    // Open connections, the wait for a client that takes no byte of its
    // reply, a client that sends nothing.
    TcpListener::Limits connections = {};
    // A request line, once its first byte has arrived, must arrive whole
    // within this, or its connection ends: a client that trickles bytes
    // holds no thread for ever. An upload block has no such limit (a large
    // one on a slow link takes long); only the idle timeout applies to it.
    std::chrono::milliseconds line_time{120'000};
    // The memory that partly received request lines of all connections may
    // hold together; a line that would take more ends its connection.
    size_t line_memory = size_t{64} << 20;
  };

  // Upload blocks are stored in `temp_folder`.
  DbServer(std::filesystem::path temp_folder, Limits limits, Dispatcher dispatch);

  // Listens on every address at `port` (0: a free one) and starts accepting.
  // Throws std::system_error when the port cannot be had.
  void Activate(uint16_t port) { listener_.Activate(port); }
  // Stops accepting, ends every connection and waits for their threads.
  void Deactivate() { listener_.Deactivate(); }
  uint16_t Port() const { return listener_.Port(); }

  // Ends every open connection (the close command); each leaves the client
  // list when its thread has seen the end.
  void CloseAllClients() { listener_.CloseAllClients(); }
  size_t ClientCount() const { return listener_.ClientCount(); }

 private:
  enum class UploadOutcome { kStored, kDropped, kEnded };

  // The read loop of one connection, on its own thread.
  void Serve(const std::shared_ptr<TcpConnection>& connection);
  // Reads and hands on one request; false once the connection has ended.
  bool DbServerExecute(const std::shared_ptr<TcpConnection>& connection, LineReader& reader);
  UploadOutcome ReceiveUpload(TcpConnection& connection, LineReader& reader, uint64_t size,
                              std::string& path);

  std::filesystem::path temp_folder_;
  Dispatcher dispatch_;
  std::chrono::milliseconds line_time_;
  LineMemoryBudget line_memory_;
  // Last: its connection threads use the members above until it is gone.
  TcpListener listener_;
};

}  // namespace qmx
