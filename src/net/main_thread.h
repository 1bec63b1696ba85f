// The main thread's task queue: the work that must run on the thread that
// owns the window and the ISAM store (the close command, ISAM operations) is
// posted here from other threads and run in order, one task at a time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace qmx {

class MainThread {
 public:
  // Runs the queued tasks on the calling thread until Quit. An exception of a
  // task that nobody waits for leaves Run.
  void Run();

  // Queues a task; false when the queue has quit.
  bool Post(std::function<void()> task);

  // Queues a task to run once `delay` has passed, after the tasks queued by
  // then: how the main thread waits for something without stopping the
  // work of others. False when the queue has quit.
  bool PostAfter(std::chrono::milliseconds delay, std::function<void()> task);

  // Queues a task and waits until it has run; an exception of the task is
  // raised here. False when it will not run: the queue quit before or while
  // it waited. Never call it from the main thread itself.
  bool PostAndWait(std::function<void()> task);

  // Run returns after the current task; tasks not yet started are dropped and
  // their waiters released. Any thread, also from inside a task.
  void Quit();

 private:
  struct Waiter;
  struct Entry {
    std::function<void()> task;
    std::shared_ptr<Waiter> waiter;  // null for Post
  };

  bool Enqueue(Entry entry);
  // Moves the timed tasks that are due to the queue; the lock is held.
  void MoveDueTimedTasks();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Entry> queue_;
  // Tasks of PostAfter by due time; equal times keep their order.
  std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> timed_;
  bool quit_ = false;
};

}  // namespace qmx
