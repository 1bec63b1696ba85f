// Test support for the database server program: a private installation (a
// link to the staged DsQMX beside its own Data/, Temp/, settings file, run
// folder and a stand-in message server that records how it was started), the
// program run as a child process, and a client that sends request lines and
// reads replies with a time limit.
#pragma once

#include <asio.hpp>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/field_list.h"
#include "platform/child_process.h"

namespace qmx::testing {

struct DsQmxSettings {
  bool local_db = false;
  int dispatch_pause_ms = 25;  // the design's pace
  // Further [Server] values: MySqlProcess, MySqlDataDir, UserFileFolder ...
  std::vector<std::pair<std::string, std::string>> server{};
  // False: Bin/ holds no SvQMX at all.
  bool message_server = true;
  // The staged SvQMX instead of the stand-in that records its arguments.
  bool real_message_server = false;
  // Further [Common] values: SvPort ...
  std::vector<std::pair<std::string, std::string>> common{};
};

class DsQmxInstallation {
 public:
  // Settings point at the private MariaDB (its socket) and a free loopback
  // port. While it lives, TARVO_RUN_DIR of the test process names its run
  // folder too, so that the test reaches the program's window.
  explicit DsQmxInstallation(const DsQmxSettings& settings = {});
  ~DsQmxInstallation();
  DsQmxInstallation(const DsQmxInstallation&) = delete;
  DsQmxInstallation& operator=(const DsQmxInstallation&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path Bin() const { return root_ / "Bin"; }
  std::filesystem::path Temp() const { return root_ / "Temp"; }
  std::filesystem::path RunFolder() const { return root_ / "run"; }
  uint16_t Port() const { return port_; }

  // TARVO_REGISTRY and TARVO_RUN_DIR for a program of this installation.
  std::vector<std::pair<std::string, std::string>> Environment() const;

  // The stand-in message server's arguments once it has run (waiting at most
  // `limit`); nothing when it did not run.
  std::optional<std::vector<std::string>> MessageServerArguments(
      std::chrono::milliseconds limit) const;

  // The files in Temp/ whose names end with `extension`.
  std::vector<std::filesystem::path> TempFiles(std::string_view extension = "") const;
  // Waits until Temp/ holds no file ending with `extension`.
  bool WaitUntilNoTempFiles(std::string_view extension,
                            std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

 private:
  void LinkStagedProgram(std::string_view name) const;

  std::filesystem::path root_;
  uint16_t port_ = 0;
  std::optional<std::string> previous_run_folder_;
};

// DsQMX of an installation as a child process; killed if it still runs when
// the object goes.
class DsQmxProcess {
 public:
  explicit DsQmxProcess(const DsQmxInstallation& installation);

  long Pid() const { return child_.Pid(); }
  // True once the port accepts connections; false when the program ended
  // first or `limit` passed.
  bool WaitUntilListening(std::chrono::milliseconds limit = std::chrono::seconds(30));
  std::optional<int> WaitForExit(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    return child_.WaitFor(limit);
  }
  // What the program wrote to its standard output and error (its notices).
  std::string Stderr() const;

 private:
  uint16_t port_;
  std::filesystem::path stderr_file_;
  platform::ChildProcess child_;
};

// A loopback port that nobody listens on just now.
uint16_t FreeLoopbackPort();

// One reply as a client reads it.
struct DbReply {
  std::string failure;  // empty when a whole reply arrived
  std::string line;     // the logical reply line, continuation joined
  FieldList fields;     // Cmd, Proc, FileSize, FieldValue
  std::string file;     // exactly FileSize bytes that followed the line

  bool Received() const { return failure.empty(); }
  std::string Status() const { return fields.Get("Proc"); }
  FieldList ReplyText() const { return FieldList::FromText(fields.Get("FieldValue")); }
};

class DbTestClient {
 public:
  // Connects to the loopback port; throws when nobody listens.
  explicit DbTestClient(uint16_t port);

  void Send(std::string_view bytes);
  // The next reply line and the FileSize bytes after it, or a failure: "no
  // reply within N ms" or "connection ended".
  DbReply ReadReply(std::chrono::milliseconds limit = std::chrono::seconds(20));
  // True when the server ends the connection within `limit` without sending
  // anything.
  bool SeesEnd(std::chrono::milliseconds limit = std::chrono::seconds(10));
  void Close();

 private:
  enum class ReadOutcome { kData, kTimeout, kEnd };
  ReadOutcome ReadMore(std::chrono::steady_clock::time_point deadline);
  // One physical line without its line end, or a failure text.
  std::optional<std::string> ReadPhysicalLine(std::chrono::steady_clock::time_point deadline,
                                              std::chrono::milliseconds limit,
                                              std::string& failure);

  asio::io_context io_;
  asio::ip::tcp::socket socket_{io_};
  std::string buffer_;
};

// A request line with its line end.
std::string RequestLine(std::string_view cmd, std::string_view proc, std::string_view field_value,
                        std::string_view file_size = "");
// The session fields of a request as the private server's root.
std::string RootFields(std::string_view db_name);

// Sends `bytes` on a new connection and reads one reply.
DbReply Request(uint16_t port, std::string_view bytes,
                std::chrono::milliseconds limit = std::chrono::seconds(20));

// The number of threads of process `pid`.
size_t ThreadCount(long pid);
// The number of open descriptors of process `pid`.
size_t OpenFileCount(long pid);
// Waits until process `pid` has no more threads and descriptors than
// `threads` and `files`, at most `limit`.
bool WaitUntilBackTo(long pid, size_t threads, size_t files, std::chrono::seconds limit);

}  // namespace qmx::testing
