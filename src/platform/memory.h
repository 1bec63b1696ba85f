// How the process's heap hands memory back to the system.
#pragma once

namespace qmx::platform {

// Keeps freed memory, up to a large bound, for the next allocations instead
// of returning it to the system at once: a server that builds result tables
// of many megabytes per request otherwise pays for fresh pages every time,
// which costs more than the copying itself. All threads share one heap, so
// the bound holds for the process, not for each thread's heap.
void RetainFreedMemory();

}  // namespace qmx::platform
