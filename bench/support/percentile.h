// Latency figures of the benchmarks: a percentile of measured times.
#pragma once

#include <vector>

namespace qmx::bench {

// The value below which `fraction` (0 to 1) of `sorted` lies, taken as the
// element at that rank; 0 for none.
double Percentile(const std::vector<double>& sorted, double fraction);

}  // namespace qmx::bench
