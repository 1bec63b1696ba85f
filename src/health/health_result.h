// The outcome of one health check and how a monitoring system reads a list of
// them: one line "OK|WARNING|CRITICAL <check>: <detail>" each, and an exit
// code that tells the worst.
#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace qmx {

// Ordered from good to bad: the worst of a list decides the exit code.
enum class HealthLevel { kOk, kWarning, kCritical };

struct HealthResult {
  HealthLevel level = HealthLevel::kOk;
  std::string name;    // the part checked: "DsQMX", "MariaDB", ...
  std::string detail;  // UTF-8, short, for the administrator

  bool operator==(const HealthResult&) const = default;
};

// The exit codes a monitoring system expects (its plugins' convention);
// bad usage keeps qmxctl's own code.
inline constexpr int kHealthOk = 0;
inline constexpr int kHealthWarning = 1;
inline constexpr int kHealthCritical = 2;
inline constexpr int kHealthUsage = 64;

std::string_view LevelWord(HealthLevel level);  // "OK", "WARNING", "CRITICAL"

// The exit code of the worst result; kHealthOk for none.
int HealthExitCode(std::span<const HealthResult> results);

// Prints one line per result to `out`, each kept to one line whatever its
// detail holds, and returns the exit code.
int ReportHealth(std::span<const HealthResult> results, std::ostream& out);

}  // namespace qmx
