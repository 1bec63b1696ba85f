/*
 * Remembers logins as a bounded list and answers how long ago one happened. Record drops the older
 * fact of the same id and address before appending, so the list stays in recording order and
 * trimming takes the front. Both methods hold the mutex for their whole scan.
 */
#include "dbserver/runner/logon_facts.h"

#include <algorithm>

namespace qmx {
namespace {

constexpr std::string_view kNoFact = "none";

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// The database compares user ids with its euckr collation: ASCII letters
// without case, trailing blanks ignored, two-byte characters as they are
// (their second byte may look like an ASCII letter and must not be folded).
bool SameUserId(std::string_view a, std::string_view b) {
  auto trimmed = [](std::string_view text) {
    // For an all-blank id find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
    // empty.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  };
  a = trimmed(a);
  b = trimmed(b);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // A byte from 0x81 up starts a two-byte character: both bytes must match exactly, and the
    // extra step skips the second. A lone one at the end falls through to the plain comparison.
    if (static_cast<unsigned char>(a[i]) >= 0x81 && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (AsciiLower(a[i]) != AsciiLower(b[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace

void LogonFacts::Record(std::string_view user_id, std::string_view address,
                        Clock::time_point when) {
  std::lock_guard lock(mutex_);
  std::erase_if(facts_, [&](const Fact& fact) {
    return fact.address == address && SameUserId(fact.user_id, user_id);
  });
  facts_.push_back(Fact{std::string(user_id), std::string(address), when});
  while (facts_.size() > max_facts_) facts_.pop_front();
}

std::optional<LogonFacts::Clock::duration> LogonFacts::Age(std::string_view user_id,
                                                           std::string_view address,
                                                           Clock::time_point now) const {
  std::lock_guard lock(mutex_);
  auto fact = std::find_if(facts_.rbegin(), facts_.rend(), [&](const Fact& candidate) {
    return candidate.address == address && SameUserId(candidate.user_id, user_id);
  });
  if (fact == facts_.rend()) return std::nullopt;
  // A login recorded after the caller read `now` would give a negative age; it counts as zero.
  return std::max(now - fact->when, Clock::duration::zero());
}

std::string AnswerLoginQuery(const LogonFacts& facts, std::string_view query,
                             LogonFacts::Clock::time_point now) {
  const size_t newline = query.find('\n');
  if (newline == std::string_view::npos) return std::string(kNoFact);
  std::optional<LogonFacts::Clock::duration> age =
      facts.Age(query.substr(0, newline), query.substr(newline + 1), now);
  if (!age) return std::string(kNoFact);
  // The cast truncates: an age of 1.9 seconds is answered as "1".
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(*age).count());
}

}  // namespace qmx
