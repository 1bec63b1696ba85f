/*
 * Times requests to DsQMX against the same work in SQL and prints one line per measurement. The
 * printing loop calls the two functions of a measurement in turn, collects their times in separate
 * lists and reduces each list to its median after the last round. Each function returns a size,
 * and the line shows the one from the last round.
 */
#include "side_by_side.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <stdexcept>

#include "bench_text.h"
#include "common/db_client.h"

namespace qmx::bench {
namespace {

using Clock = std::chrono::steady_clock;

double TimedMs(const std::function<size_t()>& run, size_t& size) {
  const Clock::time_point start = Clock::now();
  size = run();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's list in order of time. An even count yields the
// upper middle: of 20 times, index 10.
double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

DsQmxReply DsQmxCall(int port, std::string_view proc, std::string_view status,
                     const FieldList& fields) {
  DbClient client("127.0.0.1", port, {.time_limit = std::chrono::seconds(300)});
  const DbReply reply = client.Exchange({"DBUse", std::string(proc), fields.Text(), ""});
  // A reply with another status fails as well; its error text is preferred and the bare status
  // stands in when that is empty.
  if (reply.outcome != DbOutcome::kReply || reply.status != status) {
    throw std::runtime_error(std::string(proc) + ": " +
                             (reply.error.empty() ? "status " + reply.status : reply.error));
  }
  return {FieldList::FromText(reply.text).Count(), reply.result_file.size()};
}

void PrintSideBySide(std::span<const SideBySide> measurements, int requests,
                     std::string_view size_heading) {
  std::cout << std::string(34, ' ') << Padded("DsQMX", 8) << Padded(std::string(size_heading), 15)
            << Padded("SQL", 10) << Padded("rows", 7) << Padded("ratio", 8) << '\n';
  for (const SideBySide& measurement : measurements) {
    size_t size = 0;
    size_t rows = 0;
    std::vector<double> dsqmx_times;
    std::vector<double> sql_times;
    for (int i = 0; i < requests; ++i) {
      dsqmx_times.push_back(TimedMs(measurement.dsqmx, size));
      sql_times.push_back(TimedMs(measurement.sql, rows));
    }
    const double dsqmx = Median(dsqmx_times);
    const double sql = Median(sql_times);
    std::string line = measurement.name;
    // Pads short names and cuts longer ones to 34 bytes, which keeps the columns aligned.
    line.resize(34, ' ');
    std::cout << line << Padded(Fixed(dsqmx, 2), 8) << Padded(std::to_string(size), 15)
              << Padded(Fixed(sql, 2), 10) << Padded(std::to_string(rows), 7)
              << Padded("x" + Fixed(sql > 0 ? dsqmx / sql : 0, 2), 8) << '\n';
  }
}

}  // namespace qmx::bench
