// A client of the database server's port, as the desktop clients and the
// message server use it: every request on a connection of its own, the
// request line (cut with the continuation mark when long) and its upload
// block sent, the reply line and exactly its result file read back, the
// whole exchange within one time limit.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace qmx {

struct DbRequest {
  std::string cmd;
  std::string proc;
  std::string field_value;  // usually the text of a field list
  std::string upload;       // the upload block; none when empty
};

enum class DbOutcome {
  kReply,           // a reply line and its whole result file arrived
  kConnectFailed,   // no connection could be made within the time limit
  kTimedOut,        // connected, but the whole reply did not arrive in time
  kClosed,          // the connection closed or failed before the whole reply
  kNotAReply,       // the answer was not a reply line with Cmd "End"
  kResultTooLarge,  // the reply names a result file above the cap; nothing of it was read
};

struct DbReply {
  DbOutcome outcome = DbOutcome::kClosed;
  // Set for kReply and kResultTooLarge.
  std::string status;             // the reply line's Proc
  std::string text;               // the reply line's FieldValue, un-escaped
  std::uint64_t result_size = 0;  // the FileSize the reply named
  std::string result_file;        // the result file's bytes (kReply only)
  // Why there is no reply, in words for a person; empty for kReply.
  std::string error;
};

struct DbClientLimits {
  // Resolving, connecting, writing and reading together; only a name lookup
  // under way cannot be cut short.
  std::chrono::milliseconds time_limit{30000};
  // The server writes a reply line with a result file as one physical line,
  // so a reader must take far longer lines than the pieces of a cut line.
  std::size_t max_line_length = 64 * 1024 * 1024;
  std::uint64_t max_result_size = std::uint64_t{1} << 30;
};

// Not for use by several threads at once: each thread keeps its own.
class DbClient {
 public:
  DbClient(std::string host, int port, DbClientLimits limits = {});
  ~DbClient();
  DbClient(const DbClient&) = delete;
  DbClient& operator=(const DbClient&) = delete;

  // Opens a new connection, sends the request, reads the reply and closes
  // the connection. Never throws for what the network or the server does.
  DbReply Exchange(const DbRequest& request);

 private:
  struct Io;

  std::string host_;
  int port_;
  DbClientLimits limits_;
  std::unique_ptr<Io> io_;
};

}  // namespace qmx
