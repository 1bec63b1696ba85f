// The threads of a server that run one task each at a time (workers,
// connection threads), so that the shutdown can wait for them. A thread
// whose task has ended waits a while for the next one instead of ending:
// making a thread costs more than a short request.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace qmx {

class ThreadSet {
 public:
  // How long a thread without a task waits for one before it ends.
  static constexpr std::chrono::seconds kDefaultIdleKeep{10};

  explicit ThreadSet(std::chrono::milliseconds idle_keep = kDefaultIdleKeep);
  // Ends the waiting threads and leaves any still running a task to end
  // with the process.
  ~ThreadSet();
  ThreadSet(const ThreadSet&) = delete;
  ThreadSet& operator=(const ThreadSet&) = delete;

  // Runs `body` on a waiting thread, or on a new one when none waits; `body`
  // must not throw. Throws std::system_error when no thread can be made.
  void Start(std::function<void()> body);
  // Tasks started and not yet ended.
  size_t Running() const;
  // Threads, running a task or waiting for one.
  size_t Threads() const;
  // Waits until every task has ended and every thread with it, at most
  // `limit`; true when all ended. Threads that start later end with their
  // task.
  bool WaitAll(std::chrono::milliseconds limit);
  // The same without a limit, for tasks that are sure to end.
  void JoinAll();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace qmx
