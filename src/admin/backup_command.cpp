/*
 * Runs the backup and restore of an office's database, user files and reference store as one unit.
 * A backup makes its checks, fills a new folder with the three parts, and writes a manifest
 * describing each file last. A restore verifies that manifest and its layout, takes the lock of
 * the database server program, checks the target and asks for consent; only then does it replace
 * the three parts, database first. The file names inside the folder are shared by both directions.
 */
#include "admin/backup_command.h"

#include <ctime>
#include <iostream>
#include <memory>

#include "admin/admin_error.h"
#include "admin/backup_database.h"
#include "admin/backup_files.h"
#include "admin/backup_manifest.h"
#include "admin/backup_scratch.h"
#include "office/office_folders.h"
#include "platform/durable_file.h"
#include "platform/instance_lock.h"
#include "platform/process.h"
#include "platform/program_path.h"
#include "release/up_file.h"
#include "sql/isam_store.h"

namespace qmx {
namespace fs = std::filesystem;
namespace {

// These names are the layout of a backup folder: changing one makes RequireBackupLayout refuse
// backups written before.
constexpr std::string_view kDumpName = "database.sql";
constexpr std::string_view kUserFilesName = "UserFile";
constexpr std::string_view kUpdateListName = "QMX.SV";
constexpr std::string_view kDatabaseServer = "DsQMX";

// Data lies beside the folder of the executable: a program in /opt/qmx/bin uses /opt/qmx/Data.
fs::path DataFolder() {
  return platform::ExecutableFolder().parent_path() / "Data";
}

fs::path ReferenceStore() {
  return DataFolder() / IsamStore::kFileName;
}

std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  // The sample text sizes the buffer, its ending zero included; strftime would write nothing
  // dependable into a shorter one.
  char text[sizeof "2000-01-01T00:00:00Z"];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
  return text;
}

// The installed programs and data files, so that a restore can be matched
// with the installation it came from.
std::string InstalledVersions() {
  TUpFile list;
  list.FileName = (DataFolder() / kUpdateListName).string();
  list.LoadFromFile();
  std::string versions;
  for (const TUpFileItem& item : list.Items) {
    if (!versions.empty()) versions += ' ';
    versions += item.uFileName + "=" + item.uFileVer;
  }
  return versions;
}

std::string Summary(const BackupManifest& manifest) {
  uint64_t bytes = 0;
  for (const BackupEntry& entry : manifest.entries) bytes += entry.size;
  return std::to_string(manifest.entries.size()) + " files, " + std::to_string(bytes) + " bytes";
}

// The backup must hold the dump and the store, and nothing a restore would
// not put in place.
void RequireBackupLayout(const BackupManifest& manifest) {
  bool dump = false;
  bool store = false;
  for (const BackupEntry& entry : manifest.entries) {
    dump = dump || entry.path == kDumpName;
    store = store || entry.path == IsamStore::kFileName;
    // The slash belongs to the prefix, so "UserFile/7/a.doc" passes while "UserFileOld/a.doc" is
    // refused.
    if (entry.path != kDumpName && entry.path != IsamStore::kFileName &&
        !entry.path.starts_with(std::string(kUserFilesName) + "/")) {
      Refuse("the backup lists " + entry.path + ", which is no part of an office's data");
    }
  }
  if (!dump || !store) Refuse("the backup lists no database dump or no reference store");
}

// The folder is renamed over, so its parent must exist; the default one's
// parent is the office database's folder, which loading "dataqmb" creates.
void RequireUserFileParent(const ServerSettings& settings, const std::string& office_database,
                           const fs::path& user_files) {
  // Both conditions are needed. With another database name, loading creates a different folder, so
  // the default parent must exist beforehand.
  const bool made_by_load = settings.user_file_folder.empty() && office_database == "dataqmb";
  if (!made_by_load && !fs::is_directory(user_files.parent_path())) {
    Refuse("the folder " + user_files.parent_path().string() +
           " of the user-file folder does not exist");
  }
}

}  // namespace

std::string RunBackup(const ServerSettings& settings, const std::string& office_database,
                      const fs::path& folder) {
  std::error_code error;
  // symlink_status does not follow links, so a dangling link at this path also counts as existing.
  if (fs::exists(fs::symlink_status(folder, error))) {
    Refuse(folder.string() + " exists already: a backup goes into a new folder");
  }
  // This and the two checks around it come before the folder is created, so a refusal here leaves
  // nothing behind and the same folder name can be used again.
  CheckOfficeServer(settings, office_database);
  const fs::path store = ReferenceStore();
  if (!fs::is_regular_file(store)) Refuse("the reference store " + store.string() + " is missing");
  const fs::path user_files = UserFileFolder(settings);
  platform::KeepNewFilesPrivate();

  CreatePrivateFolder(folder);
  // Holds the database tool's option file, with the password, and its log. They stay out of the
  // backup folder, where the walk below would list them.
  ScratchFolder scratch;
  DumpOfficeDatabase(settings, office_database, scratch.Path(), folder / kDumpName);
  if (fs::exists(user_files)) {
    CopyUserFiles(user_files, folder / kUserFilesName);
  } else {
    // An office without user files still gets an empty folder, so that a restore has a source to
    // put in place.
    CreatePrivateFolder(folder / kUserFilesName);
  }
  CopyReferenceStore(store, folder / IsamStore::kFileName);

  BackupManifest manifest{.created = UtcNow(),
                          .office_database = office_database,
                          .versions = InstalledVersions(),
                          .entries = {}};
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    // Directories get no entry of their own, so an empty one is not recorded in the manifest.
    if (!entry.is_regular_file(error)) continue;
    // Relative and with forward slashes, as in "UserFile/7/a.doc", which is the form
    // RequireBackupLayout compares.
    const std::string path = entry.path().lexically_relative(folder).generic_string();
    // A name the manifest cannot hold on one line would make the backup
    // one that no restore accepts: better to fail now.
    if (!IsSafeBackupPath(path))
      Refuse("cannot back up " + path + ": its name holds a control character");
    manifest.entries.push_back(DescribeFile(folder, path));
  }
  // Written after the walk, so the manifest does not list itself; RequireBackupLayout would refuse
  // such an entry. A run that fails earlier leaves a folder without a manifest.
  platform::WriteFileDurably(folder / kBackupManifestName, BackupManifestText(manifest));
  return "backup of " + office_database + " written to " + folder.string() + ": " +
         Summary(manifest) + "\n";
}

std::string RunRestore(const ServerSettings& settings, const std::string& office_database,
                       const fs::path& folder, const RestoreConsent& consent) {
  const BackupManifest manifest = VerifyBackupFolder(folder);
  RequireBackupLayout(manifest);
  // LoadOfficeDatabase makes this check too, but here a folder path the client cannot take is
  // refused before the administrator is asked.
  RequireLoadableDump(folder / kDumpName);
  // Held until the restore ends, so that DsQMX cannot start meanwhile.
  const std::unique_ptr<platform::InstanceLock> lock =
      platform::InstanceLock::TryAcquire(kDatabaseServer);
  if (!lock) Refuse("DsQMX is running: stop it before restoring its data");
  // The empty name asks only that the server accepts the account: the database may be missing,
  // since loading creates it.
  CheckOfficeServer(settings, "");
  const fs::path user_files = UserFileFolder(settings);
  RequireUserFileParent(settings, office_database, user_files);
  const std::string what = "the office database " + office_database + ", the files of " +
                           user_files.string() + " and " + ReferenceStore().string() +
                           " by the backup of " + manifest.created;
  // The last step that can stop the restore with everything unchanged; from here on the existing
  // data is replaced.
  if (!consent(what)) Refuse("nothing restored: replacing " + what + " was not confirmed");

  platform::KeepNewFilesPrivate();
  ScratchFolder scratch;
  // The database must come first: loading "dataqmb" may create the folder that the default
  // user-file folder is renamed into. The three replacements are separate steps, so a failure in a
  // later one does not undo those before it.
  LoadOfficeDatabase(settings, office_database, scratch.Path(), folder / kDumpName);
  ReplaceUserFiles(folder / kUserFilesName, user_files);
  ReplaceReferenceStore(folder / IsamStore::kFileName, ReferenceStore());
  return "restored " + office_database + " from " + folder.string() + " (" + Summary(manifest) +
         ")\n";
}

RestoreConsent CommandLineConsent(bool yes) {
  return [yes](const std::string& what) {
    if (yes) return true;
    // Without a terminal this throws with a hint at --yes, whereas a "no" typed at the prompt
    // returns false and RunRestore words the refusal.
    if (!platform::StandardOutputIsTerminal()) {
      Refuse("a restore replaces " + what + "; confirm it with --yes");
    }
    // The question goes to standard error, apart from the command's normal output, and is flushed
    // so that it shows before the wait for input.
    std::cerr << "replace " << what << "? [y/N] " << std::flush;
    std::string answer;
    // At end of input the answer stays empty, which counts as no; so does "yes" written out.
    std::getline(std::cin, answer);
    return answer == "y" || answer == "Y";
  };
}

}  // namespace qmx
