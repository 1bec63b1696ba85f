/*
 * Asks statvfs about the folder and turns its block count into bytes.
 */
#include "platform/disk_space.h"

#include <sys/statvfs.h>

namespace qmx::platform {

std::optional<uint64_t> FreeDiskBytes(const std::filesystem::path& folder) {
  struct statvfs facts {};
  if (statvfs(folder.c_str(), &facts) != 0) return std::nullopt;
  // f_bavail counts units of f_frsize; both are widened first so the product is computed in 64
  // bits.
  return static_cast<uint64_t>(facts.f_bavail) * static_cast<uint64_t>(facts.f_frsize);
}

}  // namespace qmx::platform
