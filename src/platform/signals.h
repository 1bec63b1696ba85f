// Requests to end the program that arrive as signals (a service manager's
// stop, Ctrl-C, a closed terminal): SIGTERM, SIGINT and SIGHUP become calls
// of one function.
#pragma once

#include <functional>
#include <memory>

namespace qmx::platform {

class SignalWatcher {
 public:
  // Blocks SIGTERM, SIGINT and SIGHUP in the calling thread, so create it before any
  // other thread starts (threads inherit the mask), and calls `on_signal` on
  // a thread of its own for each one that arrives. SIGPIPE is ignored from
  // then on: a write to a closed connection is an error of that write, not the
  // end of the program.
  explicit SignalWatcher(std::function<void()> on_signal);
  // Stops watching. The signals stay blocked, so one that arrives during the
  // rest of the shutdown is held instead of ending the program half-way.
  ~SignalWatcher();
  SignalWatcher(const SignalWatcher&) = delete;
  SignalWatcher& operator=(const SignalWatcher&) = delete;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace qmx::platform
