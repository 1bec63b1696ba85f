// What a long run may leak in the server it loads, read from /proc: resident
// memory, threads and open descriptors, and the files its installation
// leaves in Temp/.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qmx::soak {

struct ProcessFigures {
  std::uint64_t rss_kib = 0;    // VmRSS of /proc/<pid>/status
  std::size_t threads = 0;      // entries of /proc/<pid>/task
  std::size_t descriptors = 0;  // entries of /proc/<pid>/fd
};

// Nothing when the process is gone or cannot be read.
std::optional<ProcessFigures> ReadProcessFigures(pid_t pid);

// The Temp/ folder of the installation whose Bin/ holds the program of `pid`;
// empty when the program cannot be found.
std::filesystem::path InstallationTemp(pid_t pid);

// The names of the files in `folder`, sorted; none when it cannot be read.
std::vector<std::string> FilesIn(const std::filesystem::path& folder);

}  // namespace qmx::soak
