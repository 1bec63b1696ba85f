// The memory that partly received logical lines hold, counted across every
// connection of a server: a client can make the server keep a line's pieces
// until the line ends, so many slow or unfinished lines together must not
// take more than the budget.
#pragma once

#include <atomic>
#include <cstddef>

namespace qmx {

class LineMemoryBudget {
 public:
  explicit LineMemoryBudget(size_t limit) : limit_(limit) {}
  LineMemoryBudget(const LineMemoryBudget&) = delete;
  LineMemoryBudget& operator=(const LineMemoryBudget&) = delete;

  // Counts `bytes` more, unless that would take the total past the limit.
  bool TryTake(size_t bytes);
  void Give(size_t bytes);
  size_t InUse() const { return in_use_; }

 private:
  const size_t limit_;
  std::atomic<size_t> in_use_{0};
};

// The part of a budget that one line's buffer holds; given back when the
// share goes.
class LineMemoryShare {
 public:
  // Without a budget every size is granted.
  explicit LineMemoryShare(LineMemoryBudget* budget) : budget_(budget) {}
  ~LineMemoryShare() { Resize(0); }
  LineMemoryShare(const LineMemoryShare&) = delete;
  LineMemoryShare& operator=(const LineMemoryShare&) = delete;

  // Makes the share `bytes`; false, the share unchanged, when growing it
  // would take the budget past its limit. Shrinking always succeeds.
  bool Resize(size_t bytes);

 private:
  LineMemoryBudget* budget_;
  size_t bytes_ = 0;
};

}  // namespace qmx
