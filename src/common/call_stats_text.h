// The figures of CallStats as the servers hand them to `qmxctl stats` over
// the window endpoint: one line per row, its fields separated by tabs:
// group, name, calls, total and largest time in microseconds ("-" for rows
// without a time) and the outcomes as "word=count" separated by ",".
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/call_stats.h"

namespace qmx {

struct CallFiguresTextError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string CallFiguresText(const std::vector<CallFigures>& figures);
// Throws CallFiguresTextError for a line that is not in that form.
std::vector<CallFigures> ParseCallFigures(std::string_view text);

// The text of a figures query that also clears them; any other text only reads.
inline constexpr std::string_view kStatsResetQuery = "reset";

// A server's answer to a figures query: the figures of `stats` as text,
// cleared in the same step when `query` asks for it.
std::string AnswerStatsQuery(CallStats& stats, std::string_view query);

}  // namespace qmx
