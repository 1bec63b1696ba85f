/*
 * Prints the results of a run as text tables and gives back the two values that decide whether it
 * passed: the number of errors and whether memory stayed steady. Rows share one name width so that
 * the columns line up under their headings. The operations table comes from the joined tally, the
 * process table from samples taken in time order.
 */
#include "soak_report.h"

#include <algorithm>
#include <iostream>
#include <string_view>

#include "bench_text.h"
#include "percentile.h"

namespace qmx::soak {
namespace {

using bench::Fixed;
using bench::Padded;

constexpr size_t kNameWidth = 22;

// Takes the figures by value because the percentiles need sorted latencies and the tally must stay
// as it is. The rate counts failed requests too, while the percentiles cover only those answered
// as expected.
void PrintRow(std::string name, OperationFigures figures, double seconds) {
  std::sort(figures.latencies_ms.begin(), figures.latencies_ms.end());
  // Pads short names but never cuts a long one, which only pushes its row to the right.
  name.resize(std::max(name.size(), kNameWidth), ' ');
  std::cout << name << Padded(std::to_string(figures.Requests()), 10)
            << Padded(Fixed(seconds > 0 ? static_cast<double>(figures.Requests()) / seconds : 0, 1),
                      10)
            << Padded(Fixed(bench::Percentile(figures.latencies_ms, 0.50), 2), 10)
            << Padded(Fixed(bench::Percentile(figures.latencies_ms, 0.99), 2), 10)
            << Padded(std::to_string(figures.errors), 8) << '\n';
}

std::string_view GrowthVerdict(bool judged, bool steady) {
  if (!judged) return ", not judged: the run is too short to tell a leak from the heap's warm-up";
  return steady ? "" : ": GROWN";
}

}  // namespace

std::uint64_t PrintOperations(const OperationTally& tally, double seconds) {
  std::cout << std::string(kNameWidth, ' ') << "  requests     req/s    p50 ms    p99 ms  errors\n";
  for (const auto& [name, figures] : tally.Operations()) PrintRow(name, figures, seconds);
  // Percentiles of the last row come from all latencies pooled together, not from an average of
  // the rows above.
  const OperationFigures overall = tally.Overall();
  PrintRow("all", overall, seconds);
  for (const auto& [name, figures] : tally.Operations()) {
    if (figures.errors > 0) {
      std::cout << "  " << name << ": " << figures.errors
                << " errors, the first: " << figures.first_error << '\n';
    }
  }
  return overall.errors;
}

// Expects the samples in the order start, warm-up, end; at(1) throws when there are fewer than
// two.
bool PrintProcess(const std::vector<ProcessSample>& samples, bool judge_growth) {
  std::cout << "\nDsQMX" << std::string(kNameWidth - 5, ' ')
            << " VmRSS KiB   threads  descriptors\n";
  for (const ProcessSample& sample : samples) {
    std::string when = sample.when;
    when.resize(std::max(when.size(), kNameWidth), ' ');
    if (!sample.figures) {
      std::cout << when << "  the process is gone\n";
      continue;
    }
    std::cout << when << Padded(std::to_string(sample.figures->rss_kib), 10)
              << Padded(std::to_string(sample.figures->threads), 10)
              << Padded(std::to_string(sample.figures->descriptors), 13) << '\n';
  }
  const ProcessSample& warm = samples.at(1);
  const ProcessSample& end = samples.back();
  // A process that could not be read fails the run even when growth is not judged; the zero test
  // also keeps the division below valid.
  if (!warm.figures || !end.figures || warm.figures->rss_kib == 0) return false;
  // A fraction of the warm-up value: 200000 KiB growing to 210000 gives 0.05, printed as +5.0 %.
  // Shrinking gives a negative number, which always passes.
  const double growth =
      static_cast<double>(end.figures->rss_kib) / static_cast<double>(warm.figures->rss_kib) - 1;
  const bool steady = !judge_growth || growth <= kAllowedGrowth;
  std::cout << "VmRSS " << end.when << " " << end.figures->rss_kib << " KiB against "
            << warm.figures->rss_kib << " KiB " << warm.when << ": " << (growth >= 0 ? "+" : "")
            << Fixed(growth * 100, 1) << " % (allowed +" << Fixed(kAllowedGrowth * 100, 0) << " %)"
            << GrowthVerdict(judge_growth, steady) << '\n';
  return steady;
}

// For information only: leftover files are listed but do not affect the result.
void PrintTempFiles(const std::filesystem::path& temp) {
  const std::vector<std::string> files = FilesIn(temp);
  std::cout << "\nFiles left in " << temp.string() << ": " << files.size() << '\n';
  for (const std::string& name : files) std::cout << "  " << name << '\n';
}

}  // namespace qmx::soak
