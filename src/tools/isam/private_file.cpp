/*
 * Restricts files to reading and writing by their owner, and does so before new content is
 * written.
 */
#include "tools/isam/private_file.h"

#include <fstream>

#include "tools/whole_file.h"

namespace qmx {

void MakePrivate(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::permissions(
      path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, error);
  if (error) throw FileError("cannot make " + path.string() + " private: " + error.message());
}

// Opening to append creates a missing file but does not truncate an existing one; the temporary
// stream is closed again before the mode changes.
void WritePrivateFile(const std::string& path, std::string_view bytes) {
  // Made (or kept) without new content until it is private.
  if (!std::ofstream(path, std::ios::binary | std::ios::app))
    throw FileError("cannot write " + path);
  MakePrivate(path);
  WriteWholeFile(path, bytes);
}

}  // namespace qmx
