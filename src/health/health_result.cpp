/*
 * Turns a list of check results into output lines and one exit code. ReportHealth prints each
 * result with its LevelWord, then has HealthExitCode reduce the list to its worst level.
 */
#include "health/health_result.h"

#include <algorithm>
#include <ostream>

#include "tools/terminal_text.h"

namespace qmx {

std::string_view LevelWord(HealthLevel level) {
  switch (level) {
    case HealthLevel::kOk:
      return "OK";
    case HealthLevel::kWarning:
      return "WARNING";
    case HealthLevel::kCritical:
      return "CRITICAL";
  }
  // Reached only by a value that is none of the enumerators; it counts as the worst, not as OK.
  return "CRITICAL";
}

int HealthExitCode(std::span<const HealthResult> results) {
  HealthLevel worst = HealthLevel::kOk;
  // Relies on the order of the enumerators, so a later kOk cannot lower a kWarning.
  for (const HealthResult& result : results) worst = std::max(worst, result.level);
  switch (worst) {
    case HealthLevel::kOk:
      return kHealthOk;
    case HealthLevel::kWarning:
      return kHealthWarning;
    case HealthLevel::kCritical:
      return kHealthCritical;
  }
  return kHealthCritical;
}

int ReportHealth(std::span<const HealthResult> results, std::ostream& out) {
  for (const HealthResult& result : results) {
    // A server's error text may hold line breaks; a monitoring system reads
    // one line per check.
    out << LevelWord(result.level) << ' ' << result.name << ": "
        << EscapeControls(result.detail, LineBreaks::kEscape) << '\n';
  }
  out << std::flush;
  return HealthExitCode(results);
}

}  // namespace qmx
