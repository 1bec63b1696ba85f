/*
 * Stores, deletes and opens document files in the user-file folder. Each operation gets its path
 * from StoredPath, which yields none for a refused key or an unset folder, and file system errors
 * become a false result instead of an exception.
 */
#include "dbserver/ops/shared/stored_files.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace qmx {
namespace {

// The stored file of `key`, or nothing when the key is refused or the
// server has no user-file folder.
std::optional<std::filesystem::path> StoredPath(const TDBUse& db, std::string_view key) {
  const std::filesystem::path& folder = db.Context().user_file_folder;
  if (folder.empty() || !IsPlainFileKey(key)) return std::nullopt;
  return folder / std::filesystem::path(key);
}

}  // namespace

bool IsPlainFileKey(std::string_view key) {
  // The length 3 is given explicitly because the literal contains a NUL, at which a plain
  // conversion would stop. "a/b" is refused, "a..b" is accepted.
  return !key.empty() && key != "." && key != ".." &&
         key.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool StoreUploadFile(TDBUse& db, std::string_view key) {
  const std::optional<std::filesystem::path> target = StoredPath(db, key);
  if (!target || db.UploadFile.empty()) return false;
  std::error_code error;
  if (!std::filesystem::is_regular_file(db.UploadFile, error)) return false;
  std::filesystem::copy_file(db.UploadFile, *target,
                             std::filesystem::copy_options::overwrite_existing, error);
  if (error) return false;
  // Only after a successful copy; on every earlier return the upload still exists for the caller
  // to handle.
  DeleteUploadFile(db.UploadFile);
  return true;
}

bool DeleteStoredFile(TDBUse& db, std::string_view key) {
  const std::optional<std::filesystem::path> path = StoredPath(db, key);
  if (!path) return false;
  std::error_code error;
  return std::filesystem::remove(*path, error);
}

bool OpenStoredFile(TDBUse& db, std::string_view key) {
  const std::optional<std::filesystem::path> path = StoredPath(db, key);
  if (!path) return false;
  // A link in the folder would send whatever it points at.
  std::error_code error;
  // symlink_status looks at the entry itself, so a link counts as a link even when its target is a
  // regular file; a missing file fails here as well.
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(*path, error)))
    return false;
  return db.Result().UseExisting(*path);
}

}  // namespace qmx
