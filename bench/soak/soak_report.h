// The soak's printed figures: requests, rates, latencies and errors by
// operation, and the server's resources over the run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "operation_tally.h"
#include "process_figures.h"

namespace qmx::soak {

// Resident memory at the end may exceed its value after the warm-up by this
// fraction; more counts as a leak.
inline constexpr double kAllowedGrowth = 0.10;

// One table row an operation and one for all; then each erring operation's
// count and first error. Returns the number of errors.
std::uint64_t PrintOperations(const OperationTally& tally, double seconds);

struct ProcessSample {
  std::string when;                       // "at start", "after 60 s", ...
  std::optional<ProcessFigures> figures;  // nothing once the process is gone
};

// The samples as a table, then the end's resident memory against the one
// after the warm-up (the second sample). True when the process lived through
// the run and, where `judge_growth`, its memory stayed within kAllowedGrowth.
bool PrintProcess(const std::vector<ProcessSample>& samples, bool judge_growth);

// The files left in `temp` (the installation's Temp/).
void PrintTempFiles(const std::filesystem::path& temp);

}  // namespace qmx::soak
