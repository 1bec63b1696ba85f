/*
 * Moves user files and the reference store between an office and a backup. Both directions for
 * user files go through CopyUserFiles, which fills a folder that must not exist yet; a restore
 * fills a staging folder that way and then swaps it in by rename. The store is a single SQLite
 * file, so SQLite itself writes the backup copy, while a restore is a plain durable file copy.
 */
#include "admin/backup_files.h"

#include "admin/admin_error.h"
#include "admin/backup_scratch.h"
#include "common/guid.h"
#include "platform/durable_file.h"
#include "sql/isam_store.h"

namespace qmx {
namespace fs = std::filesystem;

std::vector<std::string> CopyUserFiles(const fs::path& source, const fs::path& target) {
  CreatePrivateFolder(target);
  std::vector<std::string> copied;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source)) {
    const fs::path relative = entry.path().lexically_relative(source);
    // Tested before the other kinds because is_directory and is_regular_file follow a link and
    // would report what it points to.
    if (entry.is_symlink()) {
      throw AdminError(AdminFailure::kRefused, "the user-file folder holds a link, " +
                                                   entry.path().string() +
                                                   ": a backup takes the office's own files only");
    }
    // The iterator yields a folder before its contents, so the parent of each copied file already
    // exists under the target.
    if (entry.is_directory()) {
      CreatePrivateFolder(target / relative);
    } else if (entry.is_regular_file()) {
      platform::CopyFileDurably(entry.path(), target / relative, platform::kPrivateFile);
      copied.push_back(relative.generic_string());
    } else {
      throw AdminError(AdminFailure::kRefused,
                       entry.path().string() + " in the user-file folder is not a file");
    }
  }
  return copied;
}

void ReplaceUserFiles(const fs::path& backup, const fs::path& target) {
  // One tag serves both sibling names, so the two folders of one run can be matched by name.
  const std::string tag = NewGuidText().substr(1, 8);
  const fs::path staged = target.parent_path() / (target.filename().string() + ".new-" + tag);
  const fs::path old = target.parent_path() / (target.filename().string() + ".old-" + tag);
  try {
    if (fs::exists(backup)) {
      CopyUserFiles(backup, staged);
    } else {
      CreatePrivateFolder(staged);
    }
  } catch (...) {
    // The error_code form cannot throw, so the exception that stopped the copy is the one the
    // caller sees.
    std::error_code ignored;
    fs::remove_all(staged, ignored);
    throw;
  }
  const bool had_target = fs::exists(target);
  // A rename cannot replace a folder that still has files in it, so the old one steps aside first
  // and is deleted only once the new one has its name.
  if (had_target) fs::rename(target, old);
  fs::rename(staged, target);
  if (had_target) fs::remove_all(old);
}

void CopyReferenceStore(const fs::path& store, const fs::path& target) {
  IsamStore source(store, IsamOpen::kExisting);
  // A text parameter would be converted from code page 949 first; the path
  // is UTF-8 already, so its bytes go as they are and become the file name.
  const SqlParam file[] = {SqlParam::Bytes(target.string())};
  source.Execute("vacuum into cast(? as text)", file);
  fs::permissions(target, platform::kPrivateFile);
}

void ReplaceReferenceStore(const fs::path& backup, const fs::path& target) {
  // A missing journal is no error here; a failed removal throws before the store is touched.
  fs::remove(fs::path(target.string() + "-journal"));
  platform::CopyFileDurably(backup, target, platform::kPrivateFile);
}

}  // namespace qmx
