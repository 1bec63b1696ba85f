// The manifest of a backup folder: what the backup holds, file by file with
// its size and SHA-256, so that a restore can prove the folder whole and
// unchanged before it replaces anything. It is written last: a folder
// without one is a backup that did not finish.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qmx {

inline constexpr std::string_view kBackupManifestName = "backup.manifest";
inline constexpr std::string_view kBackupFormatLine = "QMX-BACKUP 1";

struct BackupEntry {
  std::string sha256;  // 64 lower-case hex digits
  uint64_t size = 0;
  std::string path;  // relative to the backup folder, "/" between names

  bool operator==(const BackupEntry&) const = default;
};

struct BackupManifest {
  std::string created;          // UTC, ISO 8601
  std::string office_database;  // the database the backup was taken of
  std::string versions;         // the installed update list, file=version pairs
  std::vector<BackupEntry> entries;

  bool operator==(const BackupManifest&) const = default;
};

std::string BackupManifestText(const BackupManifest& manifest);

// AdminError (refused) for a text that is not a manifest of this format, or
// that names a path a restore must not follow (see IsSafeBackupPath) or one
// path twice.
BackupManifest ParseBackupManifest(std::string_view text);

// A relative path of plain names below the backup folder: not empty, no
// leading "/", no empty, "." or ".." name, no control character.
bool IsSafeBackupPath(std::string_view path);

// The size and SHA-256 of a file, read once.
BackupEntry DescribeFile(const std::filesystem::path& folder, const std::string& path);

// Reads the manifest of `folder` and checks that the folder holds exactly
// its files (regular files, no links), each of the size and hash listed.
// AdminError (refused) naming the first difference.
BackupManifest VerifyBackupFolder(const std::filesystem::path& folder);

}  // namespace qmx
