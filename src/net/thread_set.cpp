#include "net/thread_set.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace qmx {

// Shared with the threads: one that is still running when the set gives up
// waiting keeps it alive.
struct ThreadSet::State {
  mutable std::mutex mutex;
  std::condition_variable ended_signal;
  std::map<uint64_t, std::thread> threads;
  std::vector<uint64_t> ended;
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
};

ThreadSet::ThreadSet() : state_(std::make_shared<State>()) {}

ThreadSet::~ThreadSet() {
  std::lock_guard lock(state_->mutex);
  state_->JoinEnded();
  for (auto& [id, thread] : state_->threads) thread.detach();
  state_->threads.clear();
}

void ThreadSet::Start(std::function<void()> body) {
  std::lock_guard lock(state_->mutex);
  state_->JoinEnded();
  uint64_t id = state_->next_id++;
  // The thread reports its end under the lock, which is held here until it
  // has been entered in the map.
  state_->threads.emplace(id, std::thread([state = state_, id, body = std::move(body)] {
                            body();
                            std::lock_guard end_lock(state->mutex);
                            state->ended.push_back(id);
                            state->ended_signal.notify_all();
                          }));
}

size_t ThreadSet::Running() const {
  std::lock_guard lock(state_->mutex);
  return state_->threads.size() - state_->ended.size();
}

bool ThreadSet::WaitAll(std::chrono::milliseconds limit) {
  std::unique_lock lock(state_->mutex);
  bool all_ended = state_->ended_signal.wait_for(
      lock, limit, [this] { return state_->ended.size() == state_->threads.size(); });
  state_->JoinEnded();
  return all_ended;
}

void ThreadSet::JoinAll() {
  std::unique_lock lock(state_->mutex);
  state_->ended_signal.wait(lock,
                            [this] { return state_->ended.size() == state_->threads.size(); });
  state_->JoinEnded();
}

}  // namespace qmx
