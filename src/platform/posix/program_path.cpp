/*
 * Locates the program's folder and the run folder, and reads a process's command line from /proc.
 * RunFolder only names the folder; EnsureRunFolder also creates it, so code about to put files
 * there calls that one.
 */
#include "platform/program_path.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace qmx::platform {

std::filesystem::path ExecutableFolder() {
  // An executable replaced while it runs (an update) reads as "path (deleted)";
  // its folder is still right.
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

std::filesystem::path RunFolder() {
  const char* folder = std::getenv("TARVO_RUN_DIR");
  // A variable set to an empty text counts as unset.
  if (folder != nullptr && *folder != '\0') return folder;
  return "/run/tarvo";
}

std::filesystem::path EnsureRunFolder() {
  std::filesystem::path folder = RunFolder();
  // EEXIST is accepted so that two programs starting together both succeed; the check below then
  // rejects a plain file of that name.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    throw std::system_error(errno, std::generic_category(), "run folder " + folder.string());
  }
  if (!std::filesystem::is_directory(folder)) {
    throw std::system_error(ENOTDIR, std::generic_category(), "run folder " + folder.string());
  }
  return folder;
}

std::vector<std::string> ProcessArguments(long pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  size_t start = 0;
  // Each argument ends in a NUL, so "a\0\0b\0" gives "a", an empty argument and "b", with nothing
  // added after the last NUL.
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    arguments.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return arguments;
}

}  // namespace qmx::platform
