// qmxctl stats: the call figures of both servers, asked over their windows
// and shown as one table.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "common/call_stats.h"
#include "tools/qmxctl_options.h"

namespace qmx {

struct ServerFigures {
  std::string server;  // "DsQMX", "SvQMX"
  std::vector<CallFigures> figures{};
};

// A header, then a row per figure, the columns padded to their widest cell;
// times in milliseconds, blank for rows without a time.
std::string StatsTable(const std::vector<ServerFigures>& servers);

// Asks DsQMX and SvQMX of the run folder for their figures (clearing them
// with options.reset) and prints them. Returns kQmxctlDelivered when both
// answered, else kQmxctlNoServer after a line for each one that did not.
int ShowStats(const QmxctlOptions& options, std::ostream& out, std::ostream& err);

}  // namespace qmx
