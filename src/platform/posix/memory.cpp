#include "platform/memory.h"

#include <malloc.h>

namespace qmx::platform {
namespace {

// Blocks below this come from the heap and are reused; larger ones are rare.
constexpr int kMapThresholdBytes = 256 << 20;
// Free memory at the top of the heap beyond this goes back to the system.
constexpr int kTrimThresholdBytes = 512 << 20;

}  // namespace

void RetainFreedMemory() {
  // Setting them also stops glibc from adjusting them by itself.
  mallopt(M_MMAP_THRESHOLD, kMapThresholdBytes);
  mallopt(M_TRIM_THRESHOLD, kTrimThresholdBytes);
}

}  // namespace qmx::platform
