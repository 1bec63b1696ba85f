/*
 * Maps a requested path to a real file below a configured folder and loads its bytes. ExecuteFile
 * first refuses paths by their text alone, then resolves links and compares the result with the
 * folder; ReadServedFile reads what it returned, up to a size limit.
 */
#include "tools/makersite/execute_files.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace qmx::site {

std::optional<std::filesystem::path> ExecuteFile(const std::filesystem::path& folder,
                                                 std::string_view request_path) {
  namespace fs = std::filesystem;
  // The length 2 is needed: without it the view would end before the NUL and search for the
  // backslash only.
  if (folder.empty() || request_path.empty() ||
      request_path.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos) {
    return std::nullopt;
  }
  const fs::path relative(request_path);
  if (relative.has_root_path()) return std::nullopt;
  if (std::any_of(relative.begin(), relative.end(),
                  [](const fs::path& part) { return part == ".."; })) {
    return std::nullopt;
  }

  // Links are followed only to see where they end: inside the folder or not.
  std::error_code error;
  const fs::path root = fs::canonical(folder, error);
  if (error) return std::nullopt;
  const fs::path file = fs::canonical(root / relative, error);
  if (error) return std::nullopt;
  // Compared part by part, not as text, so "/srv/ab" does not count as inside "/srv/a". A file
  // path with no part left over is the folder itself.
  const auto [root_end, file_part] =
      std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  if (root_end != root.end() || file_part == file.end()) return std::nullopt;
  if (!fs::is_regular_file(file, error)) return std::nullopt;
  return file;
}

std::optional<std::string> ReadServedFile(const std::filesystem::path& file) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error || size > kMaxServedFileBytes) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Checked again because the file can grow after its size was taken.
  if (bytes.size() > kMaxServedFileBytes) return std::nullopt;
  return bytes;
}

}  // namespace qmx::site
