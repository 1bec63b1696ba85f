/*
 * Runs one nightly backup and then tidies the backup folder, all under one lock. The order
 * matters: the new backup has to succeed before unfinished folders and surplus finished ones are
 * removed, so a failing night costs no older backup. Each step adds its lines to the text that is
 * returned.
 */
#include "admin/nightly_backup.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "admin/admin_error.h"
#include "admin/backup_command.h"
#include "admin/backup_folder.h"
#include "admin/backup_manifest.h"
#include "admin/backup_scratch.h"
#include "platform/instance_lock.h"

namespace qmx {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kNightlyLock = "qmx-admin-nightly-backup";

// A failed removal becomes a line in the report instead of an exception, so it does not turn a
// completed backup into a failed run.
std::string Removed(const fs::path& folder, std::string_view why) {
  std::error_code error;
  fs::remove_all(folder, error);
  if (error) return "could not remove " + folder.string() + ": " + error.message() + "\n";
  return "removed " + folder.string() + " (" + std::string(why) + ")\n";
}

// Under the lock no other nightly backup runs, so a dated folder without a
// manifest is one that was cut short (power loss, a killed run): only disk.
std::string RemoveUnfinished(const fs::path& parent, const fs::path& current) {
  std::string done;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(parent, error)) {
    // Folders whose names do not have the dated shape are left alone, so other things kept in the
    // backup folder survive.
    if (entry.path() == current || !IsNightlyBackupName(entry.path().filename().string()) ||
        !entry.is_directory(error) || fs::exists(entry.path() / kBackupManifestName, error)) {
      continue;
    }
    done += Removed(entry.path(), "unfinished");
  }
  return done;
}

}  // namespace

std::string RunNightlyBackup(const ServerSettings& settings, const std::string& office_database,
                             std::time_t now) {
  if (settings.backup_folder.empty()) {
    Refuse("no BackupFolder in the settings: the nightly backup needs a folder to write to");
  }
  // Held in a local until the function returns, so it covers the cleanup as well as the backup.
  const std::unique_ptr<platform::InstanceLock> lock =
      platform::InstanceLock::TryAcquire(kNightlyLock);
  if (!lock) Refuse("another nightly backup is running");

  const fs::path parent = settings.backup_folder;
  std::error_code error;
  // Makes one level only; the folder above it must exist.
  if (!fs::is_directory(parent, error)) CreatePrivateFolder(parent);
  const fs::path folder = parent / NightlyBackupName(now);
  // Must stay ahead of the try block, whose handler deletes the folder: otherwise a name clash
  // would delete the earlier backup. symlink_status makes a dangling link count as existing too.
  if (fs::exists(fs::symlink_status(folder, error))) {
    Refuse(folder.string() + " exists already: one nightly backup a second");
  }
  std::string done;
  try {
    done = RunBackup(settings, office_database, folder);
  } catch (...) {
    // Uses the error_code form so that the backup's own exception is the one passed on.
    fs::remove_all(folder, error);
    throw;
  }

  done += RemoveUnfinished(parent, folder);
  const std::vector<FinishedBackup> finished = FinishedNightlyBackups(parent);
  const size_t kept = static_cast<size_t>(settings.backups_kept);
  // The list is oldest first. With 9 finished and 7 kept, i = 0 and 1 pass the test and the two
  // oldest go. Adding to i, instead of subtracting from the unsigned size, keeps the test right
  // when fewer backups exist than are to be kept.
  for (size_t i = 0; i + kept < finished.size(); ++i) {
    done += Removed(finished[i].folder, "older than the last " + std::to_string(kept));
  }
  return done;
}

}  // namespace qmx
