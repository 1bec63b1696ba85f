// The folder of nightly backups: one dated folder a night, the finished ones
// (those with a manifest) found again by the rotation and the health check.
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qmx {

struct FinishedBackup {
  std::filesystem::path folder;
  std::time_t created = 0;  // from the manifest, UTC
};

// The dated name of a nightly backup taken at `when`: "YYYY-MM-DD-HHMMSS",
// UTC, so that names sort by age.
std::string NightlyBackupName(std::time_t when);
bool IsNightlyBackupName(std::string_view name);

// The manifest's "created" time (ISO 8601, UTC, as backups write it).
std::optional<std::time_t> ParseBackupTime(std::string_view created);

// The nightly backups in `parent` whose manifest can be read, oldest first.
// Folders of other names, unfinished backups and unreadable manifests are
// left out. An absent parent has none.
std::vector<FinishedBackup> FinishedNightlyBackups(const std::filesystem::path& parent);

}  // namespace qmx
