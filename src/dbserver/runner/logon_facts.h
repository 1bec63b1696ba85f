// The logins that this server answered with "LogOn": which id, from which
// client address, when. The message server asks for them (kFrameLoginQuery)
// before it takes a message-port login on trust. Kept in memory only and
// bounded: the oldest facts go first.
#pragma once

#include <chrono>
#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace qmx {

class LogonFacts {
 public:
  using Clock = std::chrono::steady_clock;

  // One fact per id and address; far more than an office has users.
  static constexpr size_t kMaxFacts = 4096;

  explicit LogonFacts(size_t max_facts = kMaxFacts) : max_facts_(max_facts) {}

  // Notes a successful login of `user_id` from `address` at `when`,
  // replacing the older fact of the same id and address. Any thread.
  void Record(std::string_view user_id, std::string_view address, Clock::time_point when);
  // How long ago `user_id` last logged in from `address`; nothing when it
  // has not (or its fact was dropped). Ids compare as the login compares
  // them: ASCII letters without case, trailing blanks ignored.
  std::optional<Clock::duration> Age(std::string_view user_id, std::string_view address,
                                     Clock::time_point now) const;

 private:
  struct Fact {
    std::string user_id;
    std::string address;
    Clock::time_point when;
  };

  const size_t max_facts_;
  mutable std::mutex mutex_;
  std::list<Fact> facts_;  // oldest first
};

// The reply to a login query "<id>\n<address>": the age of the newest
// matching fact in whole seconds, or "none".
std::string AnswerLoginQuery(const LogonFacts& facts, std::string_view query,
                             LogonFacts::Clock::time_point now);

}  // namespace qmx
