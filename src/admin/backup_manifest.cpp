/*
 * Writes, parses and checks the manifest of a backup folder. The text is a format line, three
 * key=value lines and one line per file, each ended by a newline. VerifyBackupFolder ties the
 * parts together: it reads and parses the manifest, collects the files really present, then
 * describes each listed file afresh and compares. The first mismatch ends the work with a refusal,
 * so a manifest that is returned has passed every check.
 */
#include "admin/backup_manifest.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <set>
#include <system_error>

#include "admin/admin_error.h"
#include "release/release_signature.h"

namespace qmx {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kCreated = "created=";
constexpr std::string_view kOfficeDatabase = "office-db=";
constexpr std::string_view kVersions = "versions=";
constexpr size_t kHashDigits = 64;

// Upper-case digits are refused: hashes are compared as text, so there may be only one spelling.
bool IsHashText(std::string_view text) {
  return text.size() == kHashDigits && std::ranges::all_of(text, [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// "<sha256> <size> <path>"; the path is the rest of the line, so it may hold
// spaces.
BackupEntry ParseEntry(std::string_view line) {
  BackupEntry entry;
  // Starts behind the hash and its space. On a line shorter than that, find returns npos, so the
  // test below refuses it.
  const size_t size_end = line.find(' ', kHashDigits + 1);
  if (line.size() <= kHashDigits || line[kHashDigits] != ' ' ||
      size_end == std::string_view::npos) {
    Refuse("the manifest line \"" + std::string(line) + "\" is not \"<sha256> <size> <path>\"");
  }
  entry.sha256 = line.substr(0, kHashDigits);
  // With a line of hash, "1234" and "a b.txt", the size starts at 65 and size_end is 69, so 69 -
  // 64 - 1 = 4 characters are taken and the path keeps its space.
  const std::string_view size = line.substr(kHashDigits + 1, size_end - kHashDigits - 1);
  const auto [end, error] = std::from_chars(size.data(), size.data() + size.size(), entry.size);
  entry.path = line.substr(size_end + 1);
  // from_chars stops at the first character that is no digit, so "12x" is caught by the end
  // pointer and a number too big for 64 bits by the error code.
  if (!IsHashText(entry.sha256) || size.empty() || error != std::errc() ||
      end != size.data() + size.size()) {
    Refuse("the manifest line \"" + std::string(line) + "\" is not \"<sha256> <size> <path>\"");
  }
  if (!IsSafeBackupPath(entry.path)) {
    Refuse("the manifest names \"" + entry.path + "\", a path outside the backup folder");
  }
  return entry;
}

// The value is the whole rest of the line, so further "=" signs stay in it, as the file=version
// pairs of the versions line need.
bool TakeValue(std::string_view line, std::string_view key, std::string& value) {
  if (!line.starts_with(key)) return false;
  value = line.substr(key.size());
  return true;
}

std::string ReadManifestFile(const fs::path& file) {
  std::error_code error;
  // symlink_status does not follow links, so a manifest that is a link is refused like a missing
  // one.
  if (!fs::is_regular_file(fs::symlink_status(file, error))) {
    Refuse(file.string() + " is missing: this folder is not a finished backup");
  }
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) Refuse("cannot read " + file.string());
  return text;
}

// Every file below `folder` but the manifest, by relative path; AdminError
// (refused) for a link or anything else that is not a file or folder.
std::set<std::string> FilesOf(const fs::path& folder) {
  std::set<std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    const std::string path = entry.path().lexically_relative(folder).generic_string();
    // Comes first because the two tests below follow links. The iterator does not descend into
    // linked folders by default, so nothing beyond a link is visited.
    if (entry.is_symlink()) Refuse("the backup holds a link, " + path + ": refused");
    if (entry.is_directory()) continue;
    if (!entry.is_regular_file()) Refuse("the backup holds " + path + ", which is not a file");
    // Only the manifest at the top is left out; a file of the same name in a subfolder has a
    // longer relative path and counts as content.
    if (path != kBackupManifestName) files.insert(path);
  }
  return files;
}

}  // namespace

// Must stay in step with ParseBackupManifest, which needs the format line first and a newline at
// the very end.
std::string BackupManifestText(const BackupManifest& manifest) {
  std::string text = std::string(kBackupFormatLine) + "\n";
  text += std::string(kCreated) + manifest.created + "\n";
  text += std::string(kOfficeDatabase) + manifest.office_database + "\n";
  text += std::string(kVersions) + manifest.versions + "\n";
  for (const BackupEntry& entry : manifest.entries)
    text += entry.sha256 + " " + std::to_string(entry.size) + " " + entry.path + "\n";
  return text;
}

BackupManifest ParseBackupManifest(std::string_view text) {
  if (!text.starts_with(std::string(kBackupFormatLine) + "\n")) {
    Refuse("this is not a backup of qmx-admin (its manifest does not start with \"" +
           std::string(kBackupFormatLine) + "\")");
  }
  // Also keeps the loop below sound: as the text ends in a newline, find succeeds on each round
  // and end + 1 moves forward.
  if (!text.ends_with('\n')) Refuse("the manifest is cut short");
  BackupManifest manifest;
  std::set<std::string> paths;
  text.remove_prefix(kBackupFormatLine.size() + 1);
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    // The keys are accepted in any order and place; a repeated key overwrites the earlier value
    // and an absent one leaves its field empty. No key can be taken for an entry, since an entry
    // starts with 64 hex digits.
    if (TakeValue(line, kCreated, manifest.created) ||
        TakeValue(line, kOfficeDatabase, manifest.office_database) ||
        TakeValue(line, kVersions, manifest.versions)) {
      continue;
    }
    BackupEntry entry = ParseEntry(line);
    // Without duplicates, VerifyBackupFolder can cross off each path exactly once and take a
    // failed erase as a missing file.
    if (!paths.insert(entry.path).second) Refuse("the manifest names " + entry.path + " twice");
    manifest.entries.push_back(std::move(entry));
  }
  return manifest;
}

bool IsSafeBackupPath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  // The cast keeps UTF-8 bytes above 0x7f, negative where char is signed, from counting as control
  // characters.
  if (std::ranges::any_of(
          path, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; })) {
    return false;
  }
  // Walks the names between slashes. For "a/b" it takes "a" at 0 and "b" at 2, then start is 4,
  // past the size of 3, and the loop ends; "a//b" yields an empty name and fails.
  for (size_t start = 0; start <= path.size();) {
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string_view name = path.substr(start, end - start);
    if (name.empty() || name == "." || name == "..") return false;
    start = end + 1;
  }
  return true;
}

BackupEntry DescribeFile(const fs::path& folder, const std::string& path) {
  constexpr size_t kChunk = 1 << 16;
  std::ifstream in(folder / path, std::ios::binary);
  if (!in) Refuse("cannot read " + (folder / path).string());
  Sha256 hash;
  BackupEntry entry;
  entry.path = path;
  std::array<char, kChunk> buffer;
  // The last read usually comes up short and fails, but its bytes still count: 70000 bytes arrive
  // as 65536 and then 4464. The next read delivers nothing and ends the loop.
  while (in.read(buffer.data(), buffer.size()) || in.gcount() > 0) {
    hash.Update(std::string_view(buffer.data(), static_cast<size_t>(in.gcount())));
    entry.size += static_cast<uint64_t>(in.gcount());
  }
  // Reaching the end of the file also fails the stream; only bad() tells a real read error.
  if (in.bad()) Refuse("cannot read " + (folder / path).string());
  entry.sha256 = hash.FinishHex();
  return entry;
}

BackupManifest VerifyBackupFolder(const fs::path& folder) {
  BackupManifest manifest =
      ParseBackupManifest(ReadManifestFile(folder / std::string(kBackupManifestName)));
  // Starts as all files present and loses each one the manifest lists, so what remains at the end
  // was never listed. FilesOf has also refused any link before a listed file is opened.
  std::set<std::string> unlisted = FilesOf(folder);
  for (const BackupEntry& listed : manifest.entries) {
    if (unlisted.erase(listed.path) == 0) Refuse("the backup lacks " + listed.path);
    const BackupEntry found = DescribeFile(folder, listed.path);
    if (found.size != listed.size) {
      Refuse(listed.path + " has " + std::to_string(found.size) + " bytes, the manifest says " +
             std::to_string(listed.size));
    }
    if (found.sha256 != listed.sha256) Refuse(listed.path + " was changed since the backup");
  }
  if (!unlisted.empty())
    Refuse("the backup holds " + *unlisted.begin() + ", which it did not list");
  return manifest;
}

}  // namespace qmx
