// A set of threads that each end on their own (workers, connection threads),
// so that the shutdown can wait for them.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace qmx {

// Ended threads are joined when the next one starts and when waited for.
class ThreadSet {
 public:
  ThreadSet();
  // Joins the ended threads and leaves any still running to end with the
  // process.
  ~ThreadSet();
  ThreadSet(const ThreadSet&) = delete;
  ThreadSet& operator=(const ThreadSet&) = delete;

  // Runs `body` on a new thread; `body` must not throw. Throws
  // std::system_error when no thread can be made.
  void Start(std::function<void()> body);
  size_t Running() const;
  // Waits until every thread has ended, at most `limit`; true when all ended.
  bool WaitAll(std::chrono::milliseconds limit);
  // Waits until every thread has ended, for threads that are sure to end.
  void JoinAll();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace qmx
