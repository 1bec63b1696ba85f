/*
 * Counts bytes against a shared limit without a lock; a share books only the change in its size.
 */
#include "common/line_memory_budget.h"

namespace qmx {

bool LineMemoryBudget::TryTake(size_t bytes) {
  size_t used = in_use_.load();
  do {
    // Subtracting avoids overflow in `used + bytes`; a failed exchange reloads `used`.
    if (bytes > limit_ - used) return false;
  } while (!in_use_.compare_exchange_weak(used, used + bytes));
  return true;
}

void LineMemoryBudget::Give(size_t bytes) {
  in_use_ -= bytes;
}

bool LineMemoryShare::Resize(size_t bytes) {
  if (budget_ == nullptr) return true;
  if (bytes > bytes_ && !budget_->TryTake(bytes - bytes_)) return false;
  if (bytes < bytes_) budget_->Give(bytes_ - bytes);
  bytes_ = bytes;
  return true;
}

}  // namespace qmx
