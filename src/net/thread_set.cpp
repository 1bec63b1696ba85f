#include "net/thread_set.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace qmx {

// Shared with the threads: one that is still running when the set gives up
// waiting keeps it alive.
struct ThreadSet::State {
  explicit State(std::chrono::milliseconds keep) : idle_keep(keep) {}

  const std::chrono::milliseconds idle_keep;
  mutable std::mutex mutex;
  std::condition_variable task_signal;   // a task for a waiting thread, or the end
  std::condition_variable ended_signal;  // a task or a thread has ended
  std::map<uint64_t, std::thread> threads;
  std::vector<uint64_t> ended;               // threads that have returned, to be joined
  std::deque<std::function<void()>> handed;  // tasks for waiting threads
  size_t waiting = 0;                        // threads waiting for a task
  size_t running = 0;                        // tasks started and not yet ended
  bool closing = false;                      // waiting threads end
  uint64_t next_id = 0;

  // Under the lock. An ended thread has nothing left to do but return.
  void JoinEnded() {
    for (uint64_t id : ended) {
      auto found = threads.find(id);
      found->second.join();
      threads.erase(found);
    }
    ended.clear();
  }

  // A thread's life: its first task, then the tasks handed to it while it
  // waits, until none comes within idle_keep or the set closes.
  void Serve(uint64_t id, std::function<void()> task) {
    std::unique_lock lock(mutex);
    while (task) {
      lock.unlock();
      task();
      task = nullptr;  // its captures go before the thread waits
      lock.lock();
      --running;
      ended_signal.notify_all();
      ++waiting;
      task_signal.wait_for(lock, idle_keep, [this] { return !handed.empty() || closing; });
      --waiting;
      if (!handed.empty()) {
        task = std::move(handed.front());
        handed.pop_front();
      }
    }
    ended.push_back(id);
    ended_signal.notify_all();
  }

  bool AllEnded() const { return running == 0 && ended.size() == threads.size(); }
};

ThreadSet::ThreadSet(std::chrono::milliseconds idle_keep)
    : state_(std::make_shared<State>(idle_keep)) {}

ThreadSet::~ThreadSet() {
  std::lock_guard lock(state_->mutex);
  state_->closing = true;
  state_->task_signal.notify_all();
  state_->JoinEnded();
  // Waiting threads end on their own and keep the state alive until then.
  for (auto& [id, thread] : state_->threads) thread.detach();
  state_->threads.clear();
}

void ThreadSet::Start(std::function<void()> body) {
  std::lock_guard lock(state_->mutex);
  state_->JoinEnded();
  if (!state_->closing && state_->waiting > state_->handed.size()) {
    state_->handed.push_back(std::move(body));
    state_->task_signal.notify_one();
  } else {
    const uint64_t id = state_->next_id++;
    // The thread takes the lock before anything else, so it is in the map
    // before it can report its end.
    state_->threads.emplace(
        id, std::thread([state = state_, id, body = std::move(body)]() mutable {
          state->Serve(id, std::move(body));
        }));
  }
  ++state_->running;
}

size_t ThreadSet::Running() const {
  std::lock_guard lock(state_->mutex);
  return state_->running;
}

size_t ThreadSet::Threads() const {
  std::lock_guard lock(state_->mutex);
  return state_->threads.size() - state_->ended.size();
}

bool ThreadSet::WaitAll(std::chrono::milliseconds limit) {
  std::unique_lock lock(state_->mutex);
  state_->closing = true;
  state_->task_signal.notify_all();
  const bool all_ended =
      state_->ended_signal.wait_for(lock, limit, [this] { return state_->AllEnded(); });
  state_->JoinEnded();
  return all_ended;
}

void ThreadSet::JoinAll() {
  std::unique_lock lock(state_->mutex);
  state_->closing = true;
  state_->task_signal.notify_all();
  state_->ended_signal.wait(lock, [this] { return state_->AllEnded(); });
  state_->JoinEnded();
}

}  // namespace qmx
