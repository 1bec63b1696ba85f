// The update files under "/Execute/": only regular files inside the
// configured folder are served, whatever the request path says.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qmx::site {

// Larger files are not served; real update files are a few megabytes.
inline constexpr std::uintmax_t kMaxServedFileBytes = std::uintmax_t{64} << 20;

// The real path of `request_path` (relative, "/"-separated) inside `folder`;
// nothing for "..", an absolute path, a link that leaves the folder, or
// anything that is not an existing regular file.
std::optional<std::filesystem::path> ExecuteFile(const std::filesystem::path& folder,
                                                 std::string_view request_path);

// The file's bytes; nothing when it cannot be read or is too large.
std::optional<std::string> ReadServedFile(const std::filesystem::path& file);

}  // namespace qmx::site
