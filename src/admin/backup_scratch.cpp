/*
 * Creates folders that only the owner can enter, and ties the life of a scratch folder to an
 * object.
 */
#include "admin/backup_scratch.h"

#include "common/guid.h"

namespace qmx {
namespace fs = std::filesystem;

void CreatePrivateFolder(const fs::path& folder) {
  // create_directory returns false, without an error, for a folder that exists; throwing keeps
  // callers from taking over a folder with foreign contents.
  if (!fs::create_directory(folder)) {
    throw fs::filesystem_error("already exists", folder,
                               std::make_error_code(std::errc::file_exists));
  }
  fs::permissions(folder, fs::perms::owner_all);
}

ScratchFolder::ScratchFolder()
    : path_(fs::temp_directory_path() / ("qmx-admin-" + NewGuidText().substr(1, 8))) {
  CreatePrivateFolder(path_);
}

ScratchFolder::~ScratchFolder() {
  // A destructor must not throw, so a failed removal is ignored.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

}  // namespace qmx
