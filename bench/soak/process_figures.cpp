/*
 * Takes a snapshot of a running process from its /proc folder and lists what lies in its
 * installation's Temp folder. Failures come back as an empty result instead of partial figures, so
 * a caller can tell a vanished process from one with small numbers.
 */
#include "process_figures.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace qmx::soak {
namespace {

std::filesystem::path ProcFolder(pid_t pid) {
  return std::filesystem::path("/proc") / std::to_string(pid);
}

std::optional<std::size_t> EntriesIn(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return std::nullopt;
  // The iterator leaves out "." and "..", so the distance is the exact number of threads or
  // descriptors.
  return static_cast<std::size_t>(std::distance(entries, std::filesystem::directory_iterator()));
}

// The "VmRSS:   1234 kB" line of a status file.
std::optional<std::uint64_t> ResidentKib(const std::filesystem::path& status) {
  std::ifstream file(status);
  for (std::string line; std::getline(file, line);) {
    if (!line.starts_with("VmRSS:")) continue;
    // Extraction skips the blanks after the colon and stops before the unit, giving 1234 for the
    // line above.
    std::istringstream fields(line.substr(line.find(':') + 1));
    std::uint64_t kib = 0;
    if (fields >> kib) return kib;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ProcessFigures> ReadProcessFigures(pid_t pid) {
  const std::filesystem::path folder = ProcFolder(pid);
  const std::optional<std::uint64_t> rss = ResidentKib(folder / "status");
  const std::optional<std::size_t> threads = EntriesIn(folder / "task");
  const std::optional<std::size_t> descriptors = EntriesIn(folder / "fd");
  if (!rss || !threads || !descriptors) return std::nullopt;
  return ProcessFigures{*rss, *threads, *descriptors};
}

std::filesystem::path InstallationTemp(pid_t pid) {
  std::error_code error;
  const std::filesystem::path program =
      std::filesystem::read_symlink(ProcFolder(pid) / "exe", error);
  if (error) return {};
  // Goes up two levels: a program at /opt/x/Bin/server gives /opt/x/Temp.
  return program.parent_path().parent_path() / "Temp";
}

std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // An error while stepping ends the loop and keeps the names read so far.
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    names.push_back(entry->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace qmx::soak
