// The files of an office in and out of a backup: the users' stored files and
// the installation's reference store.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qmx {

// Copies the regular files below `source` into the new folder `target`
// (folders 0700, files 0600). AdminError (refused) for a link or anything
// else that is not a file or folder: a backup holds the office's own files
// only. The copied files by path relative to `target`.
std::vector<std::string> CopyUserFiles(const std::filesystem::path& source,
                                       const std::filesystem::path& target);

// Puts a copy of `backup` in place of the folder `target`: the copy is made
// in a new folder beside it, then renamed over it, so the folder holds either
// the old files or the new ones. A missing `target` is created so.
void ReplaceUserFiles(const std::filesystem::path& backup, const std::filesystem::path& target);

// A consistent copy of the SQLite store `store` as the new file `target`,
// taken in one read transaction (VACUUM INTO), so writers may go on.
void CopyReferenceStore(const std::filesystem::path& store, const std::filesystem::path& target);

// Replaces the store `target` by `backup`, durably. A rollback journal left
// beside the old file belongs to it and would be played into the new one,
// so it goes first.
void ReplaceReferenceStore(const std::filesystem::path& backup,
                           const std::filesystem::path& target);

}  // namespace qmx
