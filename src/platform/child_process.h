// Programs we start and wait for (tests, tools), and keeping our own handles
// out of every program we start.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qmx::platform {

// Marks a handle (a socket's native handle) so that programs we start do not
// inherit it: a listening socket kept open by a child would hold the port
// after we end.
void SetNotInherited(int native_handle);

// Asks process `pid` to end as the end of the session would (SIGTERM); false
// when there is no such process.
bool RequestEnd(long pid);

struct ChildOptions {
  // NAME=value pairs put into the child's environment over ours.
  std::vector<std::pair<std::string, std::string>> environment;
  // Where the child's standard output and error go, its input then coming
  // from /dev/null; empty: ours. A child that outlives us by accident then
  // holds nothing of ours open (a test runner waits for its pipes to close).
  std::string output_file;
};

class ChildProcess {
 public:
  // Starts `program` (a path) with `args`. Throws std::system_error when it
  // cannot be started.
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const ChildOptions& options = {});
  // Kills and reaps a child that still runs.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  long Pid() const { return pid_; }
  // The exit code once the child has ended (128 + the signal number when a
  // signal ended it); nothing when it still runs after `timeout`.
  std::optional<int> WaitFor(std::chrono::milliseconds timeout);
  // The exit code when it has ended, without waiting.
  std::optional<int> ExitCode() { return WaitFor(std::chrono::milliseconds(0)); }

 private:
  long pid_ = 0;
  std::optional<int> exit_code_;
};

}  // namespace qmx::platform
