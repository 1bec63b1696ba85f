// The figures a server keeps of its calls: per group and name (a handler
// family and its operation, or the message port's commands), how often each
// was called, with which outcome, and how long the calls took in total and
// at most. Any thread may count; `qmxctl stats` reads and clears them.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qmx {

// The row that every name outside a table shares: a client may send any name,
// and a row for each would let it grow the server's memory without bound.
inline constexpr std::string_view kUnknownCallName = "(unknown)";

struct CallFigures {
  std::string group{};
  std::string name{};
  uint64_t calls = 0;
  // Without a time (counted events such as accepted connections) both stay
  // zero and `timed` is false.
  bool timed = true;
  std::chrono::microseconds total{0};
  std::chrono::microseconds largest{0};
  // Calls by the outcome (reply status) they ended with, in the order the
  // outcomes first came; empty for calls without one.
  std::vector<std::pair<std::string, uint64_t>> outcomes{};

  bool operator==(const CallFigures&) const = default;
};

class CallStats {
 public:
  // Counts one call. `name` must be a name of the caller's own table or
  // kUnknownCallName; an empty `outcome` counts none. Never raises: a count
  // that finds no memory is lost, and says so on stderr.
  void Count(std::string_view group, std::string_view name, std::string_view outcome,
             std::chrono::nanoseconds time) noexcept;
  // Counts one event without a time (an accepted connection, say).
  void CountEvent(std::string_view group, std::string_view name) noexcept;

  // The figures of every name counted since the start or the last reset,
  // ordered by group and name. With `reset` the counting starts afresh in
  // the same step, so that no call falls between the reading and the
  // clearing.
  std::vector<CallFigures> Figures(bool reset = false);

 private:
  struct Row {
    uint64_t calls = 0;
    bool timed = false;
    std::chrono::nanoseconds total{0};
    std::chrono::nanoseconds largest{0};
    std::vector<std::pair<std::string, uint64_t>> outcomes;
  };
  Row& RowOf(std::string_view group, std::string_view name);

  // Looked up by string views: a count allocates only for its row's first call.
  using Rows = std::map<std::string, Row, std::less<>>;
  std::mutex mutex_;
  std::map<std::string, Rows, std::less<>> groups_;
};

}  // namespace qmx
