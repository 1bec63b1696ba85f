/*
 * Collects call counts and times in a map of groups, each a map of named rows, and hands out
 * copies of them. Both counting methods find or create their row through RowOf, and one mutex
 * guards the whole structure, so a reader sees no half-updated row.
 */
#include "common/call_stats.h"

#include <algorithm>

#include "common/error_line.h"

namespace qmx {

// The caller must hold mutex_ for as long as it uses the returned reference, since a reset in
// Figures destroys the rows.
CallStats::Row& CallStats::RowOf(std::string_view group, std::string_view name) {
  auto rows = groups_.find(group);
  if (rows == groups_.end()) rows = groups_.emplace(std::string(group), Rows()).first;
  auto row = rows->second.find(name);
  if (row == rows->second.end()) row = rows->second.emplace(std::string(name), Row()).first;
  return row->second;
}

void CallStats::Count(std::string_view group, std::string_view name, std::string_view outcome,
                      std::chrono::nanoseconds time) noexcept {
  try {
    std::lock_guard lock(mutex_);
    Row& row = RowOf(group, name);
    ++row.calls;
    // CountEvent leaves this false, which is how a row shows that its zero times were not
    // measured.
    row.timed = true;
    row.total += time;
    row.largest = std::max(row.largest, time);
    if (outcome.empty()) return;
    auto counted =
        std::ranges::find(row.outcomes, outcome, &std::pair<std::string, uint64_t>::first);
    if (counted == row.outcomes.end()) {
      row.outcomes.emplace_back(outcome, 1);
    } else {
      ++counted->second;
    }
  } catch (...) {
    WriteErrorLine(group, name);
  }
}

void CallStats::CountEvent(std::string_view group, std::string_view name) noexcept {
  try {
    std::lock_guard lock(mutex_);
    ++RowOf(group, name).calls;
  } catch (...) {
    WriteErrorLine(group, name);
  }
}

std::vector<CallFigures> CallStats::Figures(bool reset) {
  std::vector<CallFigures> figures;
  std::lock_guard lock(mutex_);
  for (const auto& [group, rows] : groups_) {
    for (const auto& [name, row] : rows) {
      // Times are summed in nanoseconds and cut to microseconds only here: three calls of 700 ns
      // show a total of 2, not 0.
      figures.push_back(
          {.group = group,
           .name = name,
           .calls = row.calls,
           .timed = row.timed,
           .total = std::chrono::duration_cast<std::chrono::microseconds>(row.total),
           .largest = std::chrono::duration_cast<std::chrono::microseconds>(row.largest),
           .outcomes = row.outcomes});
    }
  }
  if (reset) groups_.clear();
  return figures;
}

}  // namespace qmx
