/*
 * Collects call figures from both servers and lays them out as one text table. ShowStats asks them
 * one after the other through AskServer, which finds the server's window, sends a stats query and
 * parses the reply. A server that gives no figures costs a line on `err` and the exit code, but
 * the other's rows are still printed. StatsTable does only the formatting, so it works on figures
 * from elsewhere too.
 */
#include "tools/qmxctl_stats.h"

#include <array>
#include <cstdio>
#include <ostream>

#include "common/call_stats_text.h"
#include "platform/process.h"
#include "platform/window_endpoint.h"
#include "tools/qmxctl_command.h"

namespace qmx {
namespace {

// The order here is both the order of asking and the order of the rows in the table.
constexpr std::array<std::string_view, 2> kServers = {"DsQMX", "SvQMX"};
constexpr size_t kColumns = 7;
using Cells = std::array<std::string, kColumns>;
// Numbers read better aligned to the right.
constexpr std::array<bool, kColumns> kRightAligned = {false, false, false, true, true, true, false};

// Microseconds in, three decimals out, so nothing is rounded away for ordinary figures: 1500
// becomes "1.500".
std::string Milliseconds(std::chrono::microseconds time) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(time.count()) / 1000.0);
  return text;
}

std::string OutcomesText(const CallFigures& row) {
  std::string text;
  for (const auto& [outcome, calls] : row.outcomes) {
    if (!text.empty()) text += ", ";
    text += outcome + " " + std::to_string(calls);
  }
  return text;
}

// The cells must keep the order of the header row in StatsTable and of kRightAligned; the three
// are matched by position alone.
Cells RowCells(const std::string& server, const CallFigures& row) {
  return {server,
          row.group,
          row.name,
          std::to_string(row.calls),
          row.timed ? Milliseconds(row.total) : "",
          row.timed ? Milliseconds(row.largest) : "",
          OutcomesText(row)};
}

// The figures of `server`, or nothing (and a line on `err`) when it does not
// run, does not answer or answers something else.
std::optional<std::vector<CallFigures>> AskServer(std::string_view server,
                                                  const QmxctlOptions& options, std::ostream& err) {
  const std::optional<platform::WindowHandle> handle =
      FindServer(platform::ListProcesses(), server);
  if (!handle) {
    err << "qmxctl: no running " << server << '\n';
    return std::nullopt;
  }
  // Reading and clearing travel in a single query; with two, calls counted in between could be
  // cleared without ever being shown.
  const std::optional<std::string> reply =
      platform::QueryWindow(*handle, platform::kFrameStats,
                            options.reset ? kStatsResetQuery : std::string_view(), options.timeout);
  try {
    // A missing reply falls through to the "did not answer" line below, while a reply that does
    // not parse is reported with the parser's reason.
    if (reply) return ParseCallFigures(*reply);
  } catch (const CallFiguresTextError& error) {
    err << "qmxctl: " << server << " (" << *handle << ") answered no figures: " << error.what()
        << '\n';
    return std::nullopt;
  }
  err << "qmxctl: " << server << " (" << *handle << ") did not answer\n";
  return std::nullopt;
}

}  // namespace

std::string StatsTable(const std::vector<ServerFigures>& servers) {
  std::vector<Cells> rows = {
      {"Server", "Group", "Name", "Calls", "Total ms", "Max ms", "Outcomes"}};
  for (const ServerFigures& server : servers) {
    for (const CallFigures& row : server.figures) rows.push_back(RowCells(server.server, row));
  }
  // The header is measured along with the data, so each width is at least as large as any cell in
  // its column and the subtraction for the padding below cannot go under zero. Sizes are in bytes.
  std::array<size_t, kColumns> widths{};
  for (const Cells& row : rows) {
    for (size_t i = 0; i < kColumns; ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  std::string text;
  for (const Cells& row : rows) {
    std::string line;
    for (size_t i = 0; i < kColumns; ++i) {
      if (i > 0) line += "  ";
      const std::string padding(widths[i] - row[i].size(), ' ');
      // With a width of 5, "42" becomes "   42" in a right-aligned column and "42   " in a
      // left-aligned one.
      line += kRightAligned[i] ? padding + row[i] : row[i] + padding;
    }
    while (line.ends_with(' ')) line.pop_back();
    text += line + '\n';
  }
  return text;
}

int ShowStats(const QmxctlOptions& options, std::ostream& out, std::ostream& err) {
  std::vector<ServerFigures> answered;
  // Each server gets the full timeout, so at the default of 120 seconds two silent ones can hold
  // the tool for about 240.
  for (std::string_view server : kServers) {
    if (std::optional<std::vector<CallFigures>> figures = AskServer(server, options, err)) {
      answered.push_back({std::string(server), std::move(*figures)});
    }
  }
  // Printed even when nobody answered; the table is then just its header.
  out << StatsTable(answered) << std::flush;
  return answered.size() == kServers.size() ? kQmxctlDelivered : kQmxctlNoServer;
}

}  // namespace qmx
