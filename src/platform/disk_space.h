// Free space of the file system that holds a folder, as an unprivileged
// program may use it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace qmx::platform {

// Bytes free for an ordinary user on the file system of `folder` (the blocks
// kept for root are not counted: the servers do not run as root); nothing
// when `folder` is missing or cannot be looked at.
std::optional<uint64_t> FreeDiskBytes(const std::filesystem::path& folder);

}  // namespace qmx::platform
