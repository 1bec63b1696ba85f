#include "sql/mysql_session_pool.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace qmx {
namespace {

// The password is part of the key: a request with another password must not
// get a session that a different password opened.
std::string KeyOf(const MySqlTarget& target) {
  std::string key;
  for (const std::string* part : {&target.host, &target.socket, &target.user, &target.password,
                                  &target.database}) {
    key += *part;
    key += '\0';
  }
  key += std::to_string(target.port);
  return key;
}

}  // namespace

MySqlSessionPool::MySqlSessionPool(Limits limits)
    : limits_(limits), closer_([this](std::stop_token stop) { CloseExpiredLoop(stop); }) {}

std::unique_ptr<MySqlSession> MySqlSessionPool::Acquire(const MySqlTarget& target) {
  const std::string key = KeyOf(target);
  while (std::unique_ptr<MySqlSession> kept = TakeIdle(key)) {
    // The server went away or killed it: try the next one, then a new one.
    if (kept->LooksAlive()) return kept;
  }
  auto session = std::make_unique<MySqlSession>();
  session->Connect(target);
  return session;
}

void MySqlSessionPool::Release(std::unique_ptr<MySqlSession> session) {
  if (!session || !session->Connected()) return;
  const std::string key = KeyOf(session->Target());
  {
    // A session that would not be kept is closed without its reset's round trips.
    std::lock_guard lock(mutex_);
    auto found = idle_.find(key);
    if (found != idle_.end() && found->second.size() >= limits_.idle_per_target) return;
  }
  try {
    session->Reset();
  } catch (const MySqlError&) {
    return;  // closed with it
  }
  std::unique_ptr<MySqlSession> surplus;
  {
    std::lock_guard lock(mutex_);
    std::vector<Idle>& idle = idle_[key];
    if (idle.size() >= limits_.idle_per_target) {
      surplus = std::move(session);  // closed below, outside the lock
    } else {
      idle.push_back({std::move(session), Clock::now()});
      released_.notify_all();
    }
  }
}

size_t MySqlSessionPool::IdleCount() const {
  std::lock_guard lock(mutex_);
  size_t count = 0;
  for (const auto& [key, idle] : idle_) count += idle.size();
  return count;
}

std::unique_ptr<MySqlSession> MySqlSessionPool::TakeIdle(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto found = idle_.find(key);
  if (found == idle_.end() || found->second.empty()) return nullptr;
  // The newest: the older ones may then age out when traffic drops.
  std::unique_ptr<MySqlSession> session = std::move(found->second.back().session);
  found->second.pop_back();
  return session;
}

std::vector<std::unique_ptr<MySqlSession>> MySqlSessionPool::TakeExpired(Clock::time_point now) {
  std::vector<std::unique_ptr<MySqlSession>> expired;
  for (auto entry = idle_.begin(); entry != idle_.end();) {
    std::vector<Idle>& idle = entry->second;
    auto fresh = std::find_if(idle.begin(), idle.end(), [&](const Idle& kept) {
      return now - kept.since < limits_.idle_timeout;
    });
    for (auto old = idle.begin(); old != fresh; ++old) expired.push_back(std::move(old->session));
    idle.erase(idle.begin(), fresh);
    entry = idle.empty() ? idle_.erase(entry) : std::next(entry);
  }
  return expired;
}

// Wakes when the oldest idle session is due, or when the first one arrives.
void MySqlSessionPool::CloseExpiredLoop(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  while (!stop.stop_requested()) {
    std::vector<std::unique_ptr<MySqlSession>> expired = TakeExpired(Clock::now());
    if (!expired.empty()) {
      lock.unlock();
      expired.clear();  // closing talks to the server: not under the lock
      lock.lock();
      continue;
    }
    std::optional<Clock::time_point> due;
    for (const auto& [key, idle] : idle_) {
      if (!idle.empty() && (!due || idle.front().since < *due)) due = idle.front().since;
    }
    if (due) {
      released_.wait_until(lock, stop, *due + limits_.idle_timeout, [] { return false; });
    } else {
      released_.wait(lock, stop, [this] { return !idle_.empty(); });
    }
  }
  // Idle sessions are closed by the lists' destruction.
}

}  // namespace qmx
