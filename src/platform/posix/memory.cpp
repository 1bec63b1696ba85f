#include "platform/memory.h"

#include <malloc.h>

namespace qmx::platform {
namespace {

// Blocks below this come from the heap and are reused; larger ones are rare.
constexpr int kMapThresholdBytes = 256 << 20;
// Once more than this is free at the top of the heap, it goes back to the
// system.
constexpr int kTrimThresholdBytes = 512 << 20;

}  // namespace

void RetainFreedMemory() {
  // Setting them also stops glibc from adjusting them by itself.
  mallopt(M_MMAP_THRESHOLD, kMapThresholdBytes);
  mallopt(M_TRIM_THRESHOLD, kTrimThresholdBytes);
  // One heap for all threads. By default glibc gives threads arenas of their
  // own (up to eight per core), and the trim threshold holds for each: an
  // arena's heaps are at most 64 MiB, so with a threshold above that they
  // never shrink, and the memory freed in every arena stays resident. With
  // one heap the threshold bounds the whole process. The requests are few
  // (tens a second) and spend their time in MySQL, so the threads seldom
  // wait for the heap's lock.
  mallopt(M_ARENA_MAX, 1);
}

}  // namespace qmx::platform
