/*
 * Sweeps the top level of one folder and deletes the regular files whose whole name has the shape
 * of a request file. Name alone decides, not age or content, so it must run before this run's
 * requests make such files.
 */
#include "dbserver/server/stale_files.h"

#include <cctype>
#include <string_view>
#include <system_error>

namespace qmx {
namespace {

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" as NewGuidText makes it.
bool IsGuidText(std::string_view text) {
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    // Index 0 is the brace, so eight digits fill 1 to 8 and the first dash falls at 9, then 14, 19
    // and 24.
    const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    const char c = text[i];
    if (dash ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool IsRequestFile(std::string_view name) {
  for (std::string_view extension : {".$$$", ".D$$"}) {
    if (name.ends_with(extension) && IsGuidText(name.substr(0, name.size() - extension.size())))
      return true;
  }
  return false;
}

}  // namespace

size_t RemoveStaleRequestFiles(const std::filesystem::path& temp_folder) {
  size_t removed = 0;
  std::error_code error;
  // A folder that cannot be opened gives the end iterator: no pass, result 0.
  for (const auto& entry : std::filesystem::directory_iterator(temp_folder, error)) {
    std::error_code ignored;  // a file another program just took is gone already
    if (entry.is_regular_file(ignored) && IsRequestFile(entry.path().filename().string()) &&
        std::filesystem::remove(entry.path(), ignored))
      ++removed;
  }
  return removed;
}

}  // namespace qmx
