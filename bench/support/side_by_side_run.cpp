/*
 * Carries a benchmark from connecting to the printed table on one session, which the filling and
 * the measurements share. The filling comes first, so the measurements are built and timed on a
 * filled database. Measurement functions may hold a reference to the session, which therefore has
 * to outlive the printing.
 */
#include "side_by_side_run.h"

#include <chrono>
#include <iostream>

#include "bench_text.h"
#include "office_fill.h"

namespace qmx::bench {

void RunSideBySide(const SideBySideOptions& options,
                   const std::function<std::string(MySqlSession&)>& fill,
                   const std::function<std::vector<SideBySide>(int, MySqlSession&)>& measurements,
                   std::string_view size_heading) {
  using Clock = std::chrono::steady_clock;
  MySqlSession session;
  session.Connect(LocalTarget());
  if (options.fill) {
    const Clock::time_point start = Clock::now();
    const std::string filled = fill(session);
    std::cout << "filled " << filled << " in "
              << Fixed(std::chrono::duration<double>(Clock::now() - start).count(), 1) << " s\n";
  }
  std::cout << "DsQMX on port " << options.port << ", " << options.requests
            << " requests each, p50 in ms; SQL: the same rows on one kept session\n\n";
  PrintSideBySide(measurements(options.port, session), options.requests, size_heading);
}

}  // namespace qmx::bench
