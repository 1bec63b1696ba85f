/*
 * Passes work from any thread to the one thread that calls Run. Immediate and delayed tasks share
 * one mutex and one wake-up signal, and delayed ones join the ordinary queue once due. A caller
 * that waits shares a Waiter with its queued entry, which is finished by Run after the task or by
 * Quit when the task is dropped.
 */
#include "net/main_thread.h"

#include <utility>

namespace qmx {

// `finished` ends the wait; `ran` tells a task that was run from one that was dropped.
struct MainThread::Waiter {
  std::mutex mutex;
  std::condition_variable done_signal;
  bool finished = false;
  bool ran = false;
  std::exception_ptr error;

  void Finish(bool task_ran, std::exception_ptr task_error) {
    std::lock_guard lock(mutex);
    finished = true;
    ran = task_ran;
    error = std::move(task_error);
    done_signal.notify_all();
  }
};

void MainThread::Run() {
  for (;;) {
    Entry entry;
    {
      std::unique_lock lock(mutex_);
      // Each wake-up checks everything again from the top, so a spurious one does no harm and
      // quitting comes before queued work.
      for (;;) {
        if (quit_) return;
        MoveDueTimedTasks();
        if (!queue_.empty()) break;
        if (timed_.empty()) {
          wake_.wait(lock);
        } else {
          wake_.wait_until(lock, timed_.begin()->first);
        }
      }
      entry = std::move(queue_.front());
      queue_.pop_front();
    }
    if (!entry.waiter) {
      entry.task();
      continue;
    }
    std::exception_ptr error;
    try {
      entry.task();
    } catch (...) {
      error = std::current_exception();  // raised again in the waiting thread
    }
    // Called with the queue's lock released, as the task was, so a task may itself post or quit.
    entry.waiter->Finish(true, std::move(error));
  }
}

void MainThread::MoveDueTimedTasks() {
  // Read once: at 100 ms, tasks due at 40 and 100 move in that order and one due at 130 stays.
  const auto now = std::chrono::steady_clock::now();
  while (!timed_.empty() && timed_.begin()->first <= now) {
    queue_.push_back({std::move(timed_.begin()->second), nullptr});
    timed_.erase(timed_.begin());
  }
}

bool MainThread::PostAfter(std::chrono::milliseconds delay, std::function<void()> task) {
  std::lock_guard lock(mutex_);
  if (quit_) return false;
  timed_.emplace(std::chrono::steady_clock::now() + delay, std::move(task));
  // Run may be sleeping towards a later due time and must work out its wait again.
  wake_.notify_one();
  return true;
}

bool MainThread::Enqueue(Entry entry) {
  std::lock_guard lock(mutex_);
  // Tested under the lock Quit takes, so an entry is either refused here or found by Quit; no
  // waiter is left behind.
  if (quit_) return false;
  queue_.push_back(std::move(entry));
  wake_.notify_one();
  return true;
}

bool MainThread::Post(std::function<void()> task) {
  return Enqueue({std::move(task), nullptr});
}

// On the main thread this would wait for a task that only the waiting thread could run.
bool MainThread::PostAndWait(std::function<void()> task) {
  auto waiter = std::make_shared<Waiter>();
  if (!Enqueue({std::move(task), waiter})) return false;
  std::unique_lock lock(waiter->mutex);
  waiter->done_signal.wait(lock, [&] { return waiter->finished; });
  if (waiter->error) std::rethrow_exception(waiter->error);
  return waiter->ran;
}

// The dropped tasks' waiters are released here rather than in Run, which may
// never run when the program ends during its start.
void MainThread::Quit() {
  // Swapped out so that waiters are released and tasks destroyed after the lock is gone.
  std::deque<Entry> dropped;
  std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> dropped_timed;
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
    dropped.swap(queue_);
    dropped_timed.swap(timed_);
    wake_.notify_all();
  }
  for (Entry& entry : dropped) {
    if (entry.waiter) entry.waiter->Finish(false, nullptr);
  }
}

}  // namespace qmx
