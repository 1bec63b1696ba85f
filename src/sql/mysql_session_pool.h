// MySQL sessions kept between requests. Opening a session costs several
// round trips and an authentication, more than most requests take; a kept
// session is reset instead when it is handed back, which leaves nothing of
// the previous request in it. Sessions are kept per server, account,
// password and database.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "sql/mysql_session.h"

namespace qmx {

class MySqlSessionPool {
 public:
  struct Limits {
    // Idle sessions kept for one target; a session handed back beyond this
    // is closed.
    size_t idle_per_target = 32;
    // An idle session unused for this long is closed, so that a quiet server
    // holds no connections to MySQL.
    std::chrono::milliseconds idle_timeout{std::chrono::seconds(60)};
  };

  explicit MySqlSessionPool(Limits limits);
  // Closes every idle session.
  ~MySqlSessionPool() = default;
  MySqlSessionPool(const MySqlSessionPool&) = delete;
  MySqlSessionPool& operator=(const MySqlSessionPool&) = delete;

  // A session to `target` in the state of a new one: a kept session that
  // the server has not closed, else a new connection. Throws MySqlError
  // when no session can be had. A kept session is checked without a round
  // trip; one the server ended is dropped before the caller runs anything.
  std::unique_ptr<MySqlSession> Acquire(const MySqlTarget& target);
  // Resets a session whose request finished normally and keeps it for the
  // next request to the same target; one that fails its reset is closed.
  // The caller hands it back once its reply is on its way, so the reset's
  // round trips are off the request's path. Sessions whose request failed
  // are not handed back.
  void Release(std::unique_ptr<MySqlSession> session);

  // Idle sessions held, all targets together.
  size_t IdleCount() const;

 private:
  struct Idle {
    std::unique_ptr<MySqlSession> session;
    std::chrono::steady_clock::time_point since;
  };
  using Clock = std::chrono::steady_clock;

  // The newest idle session of `key`, or null.
  std::unique_ptr<MySqlSession> TakeIdle(const std::string& key);
  // Moves the sessions idle past the timeout out of the lists, to be closed
  // outside the lock.
  std::vector<std::unique_ptr<MySqlSession>> TakeExpired(Clock::time_point now);
  void CloseExpiredLoop(std::stop_token stop);

  Limits limits_;
  mutable std::mutex mutex_;
  std::condition_variable_any released_;
  std::map<std::string, std::vector<Idle>> idle_;  // oldest first
  std::jthread closer_;  // last: stopped before the lists go
};

}  // namespace qmx
