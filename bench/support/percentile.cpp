/*
 * Picks a percentile by direct index from times that are already sorted.
 */
#include "percentile.h"

#include <algorithm>
#include <cstddef>

namespace qmx::bench {

double Percentile(const std::vector<double>& sorted, double fraction) {
  if (sorted.empty()) return 0;
  const size_t rank = static_cast<size_t>(fraction * static_cast<double>(sorted.size()));
  // Fraction 1 of 20 times gives rank 20, which is held to index 19.
  return sorted[std::min(rank, sorted.size() - 1)];
}

}  // namespace qmx::bench
