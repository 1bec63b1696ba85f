/*
 * Names the dated folders of nightly backups and finds the finished ones again. A folder counts
 * when its name has the dated shape, its manifest can be read and parsed, and the manifest's
 * creation time is valid; whatever fails one of these is skipped without an error. The order of
 * the result comes from the folder names, the time from the manifest.
 */
#include "admin/backup_folder.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "admin/admin_error.h"
#include "admin/backup_manifest.h"

namespace qmx {
namespace fs = std::filesystem;
namespace {

// '0' stands for any digit.
constexpr std::string_view kNamePattern = "0000-00-00-000000";
constexpr std::string_view kTimePattern = "0000-00-00T00:00:00Z";

// Checks the shape only: "2024-03-09-021500" fits the name pattern, "2024-3-9-021500" fails on its
// length, and "2024-99-99-999999" would fit as well.
bool Matches(std::string_view text, std::string_view pattern) {
  if (text.size() != pattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    // isdigit is undefined for negative values, which a plain char above 0x7f may be, hence the
    // cast.
    const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
    if (pattern[i] == '0' ? !digit : text[i] != pattern[i]) return false;
  }
  return true;
}

// An empty file gives an empty string, not nullopt; the manifest parser then refuses it.
std::optional<std::string> ReadSmallFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::string NightlyBackupName(std::time_t when) {
  // Room for the 17 characters of the name and the terminating zero.
  char name[kNamePattern.size() + 1];
  std::tm parts{};
  gmtime_r(&when, &parts);
  std::strftime(name, sizeof name, "%Y-%m-%d-%H%M%S", &parts);
  return name;
}

bool IsNightlyBackupName(std::string_view name) {
  return Matches(name, kNamePattern);
}

std::optional<std::time_t> ParseBackupTime(std::string_view created) {
  // get_time alone would accept fields with fewer digits, so the exact shape is tested first;
  // get_time then rejects values out of range, such as month 13.
  if (!Matches(created, kTimePattern)) return std::nullopt;
  std::tm parts{};
  std::istringstream in{std::string(created)};
  in >> std::get_time(&parts, "%Y-%m-%dT%H:%M:%SZ");
  if (in.fail()) return std::nullopt;
  // timegm reads the fields as UTC; mktime would shift them by the local time zone.
  return timegm(&parts);
}

std::vector<FinishedBackup> FinishedNightlyBackups(const fs::path& parent) {
  std::vector<FinishedBackup> backups;
  std::error_code error;
  // With the error_code form a parent that cannot be opened gives an empty loop instead of an
  // exception.
  for (const fs::directory_entry& entry : fs::directory_iterator(parent, error)) {
    if (!IsNightlyBackupName(entry.path().filename().string()) || !entry.is_directory(error)) {
      continue;
    }
    const std::optional<std::string> text = ReadSmallFile(entry.path() / kBackupManifestName);
    if (!text) continue;
    try {
      if (std::optional<std::time_t> created =
              ParseBackupTime(ParseBackupManifest(*text).created)) {
        backups.push_back({entry.path(), *created});
      }
    } catch (const AdminError&) {
      // A damaged manifest: not a backup to count on or to rotate.
    }
  }
  // The fields have a fixed width and run from year to second, so comparing names as text compares
  // their times.
  std::sort(backups.begin(), backups.end(), [](const FinishedBackup& a, const FinishedBackup& b) {
    return a.folder.filename() < b.folder.filename();
  });
  return backups;
}

}  // namespace qmx
