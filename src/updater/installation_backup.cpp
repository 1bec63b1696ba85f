#include "updater/installation_backup.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/durable_file.h"

// The backup folder "Temp/Rollback/" holds:
//   files/<path>  the old content of each replaced file, under its path below
//                 the root, with the owner's permission bits of the original
//                 (installed files are owner-only, so nothing is lost);
//   QMX.SV        the local update list as it was at Begin, when there was one;
//   journal       first "list" (QMX.SV above holds the old list) or
//                 "no-list" (there was none: Restore removes the one the
//                 installation saved, so that the servers do not take the old
//                 files for the listed versions), then one line per kept
//                 path, in the order they were kept, "/" between folders:
//                   "replaced <path>"  files/<path> is the old content;
//                   "added <path>"     the file did not exist: Restore
//                                      removes it.
// The journal is the backup: it is written whole and durably after each
// change, and removed first when the backup is forgotten, so a crash leaves
// either a complete journal or none.
namespace qmx::up {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kListWord = "list";
constexpr std::string_view kNoListWord = "no-list";
constexpr std::string_view kReplacedWord = "replaced";
constexpr std::string_view kAddedWord = "added";
constexpr fs::perms kPrivateFolder = fs::perms::owner_all;

// Below the root.
constexpr char kLocalList[] = "Data/QMX.SV";
constexpr char kBackupFolder[] = "Temp/Rollback";

struct KeptPath {
  bool replaced = false;  // else added
  fs::path path;          // relative to the root
};

struct Journal {
  bool list_kept = false;
  std::vector<KeptPath> entries;

  bool HoldsSomething() const { return list_kept || !entries.empty(); }
  bool Holds(const fs::path& path) const {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const KeptPath& entry) { return entry.path == path; });
  }
};

// A relative path in normal form that stays below the root and out of the
// backup itself: the only kind the journal may name, so that neither a
// caller nor a damaged journal can make Restore write elsewhere.
bool IsInstallationPath(const fs::path& path) {
  if (path.empty() || !path.is_relative() || !path.has_filename()) return false;
  if (path != path.lexically_normal()) return false;
  if (std::any_of(path.begin(), path.end(),
                  [](const fs::path& part) { return part == ".." || part == "."; })) {
    return false;
  }
  const fs::path backup = kBackupFolder;
  const auto [in_path, in_backup] =
      std::mismatch(path.begin(), path.end(), backup.begin(), backup.end());
  if (in_backup == backup.end() || in_path == path.end()) return false;
  return path.native().find('\n') == std::string::npos;
}

// Creates the folders from `base` (existing) down to `folder`, owner-only.
void CreatePrivateFolders(const fs::path& base, const fs::path& folder) {
  fs::path current = base;
  for (const fs::path& part : folder.lexically_relative(base)) {
    current /= part;
    if (fs::create_directory(current)) fs::permissions(current, kPrivateFolder);
  }
}

std::system_error NoBackupError(const fs::path& folder) {
  return std::system_error(std::make_error_code(std::errc::no_such_file_or_directory),
                           "no installation backup begun in " + folder.string());
}

std::runtime_error DamagedJournal(const fs::path& journal, const std::string& line) {
  return std::runtime_error("the installation backup journal " + journal.string() +
                            " is damaged at \"" + line + "\"");
}

fs::path JournalFile(const fs::path& folder) {
  return folder / "journal";
}
fs::path KeptList(const fs::path& folder) {
  return folder / "QMX.SV";
}
fs::path KeptFile(const fs::path& folder, const fs::path& path) {
  return folder / "files" / path;
}

std::string JournalText(const Journal& journal) {
  std::string text = std::string(journal.list_kept ? kListWord : kNoListWord) + "\n";
  for (const KeptPath& entry : journal.entries) {
    text += std::string(entry.replaced ? kReplacedWord : kAddedWord) + " " +
            entry.path.generic_string() + "\n";
  }
  return text;
}

bool IsKeptFile(const fs::path& file) {
  return fs::is_regular_file(fs::symlink_status(file));
}

// Reads and checks the whole journal, including that every kept file is
// there; empty when there is no journal.
std::optional<Journal> ReadJournal(const fs::path& folder) {
  const fs::path file = JournalFile(folder);
  if (!fs::exists(file)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    throw std::system_error(std::make_error_code(std::errc::permission_denied),
                            "cannot read " + file.string());
  }
  std::string line;
  if (!std::getline(in, line)) throw DamagedJournal(file, line);
  Journal journal;
  journal.list_kept = line == kListWord;
  if ((!journal.list_kept && line != kNoListWord) ||
      (journal.list_kept && !IsKeptFile(KeptList(folder)))) {
    throw DamagedJournal(file, line);
  }
  while (std::getline(in, line)) {
    const std::size_t space = line.find(' ');
    const std::string_view word = std::string_view(line).substr(0, space);
    KeptPath entry{word == kReplacedWord,
                   space == std::string::npos ? fs::path() : fs::path(line.substr(space + 1))};
    if ((word != kReplacedWord && word != kAddedWord) || !IsInstallationPath(entry.path) ||
        journal.Holds(entry.path) ||
        (entry.replaced && !IsKeptFile(KeptFile(folder, entry.path)))) {
      throw DamagedJournal(file, line);
    }
    journal.entries.push_back(std::move(entry));
  }
  if (in.bad()) {
    throw std::system_error(std::make_error_code(std::errc::io_error),
                            "cannot read " + file.string());
  }
  return journal;
}

// The journal goes first: without it the rest is no backup any more.
void Forget(const fs::path& folder) {
  fs::remove(JournalFile(folder));
  fs::remove_all(folder);
}

}  // namespace

InstallationBackup::InstallationBackup(std::filesystem::path root)
    : root_(std::move(root)), folder_(root_ / kBackupFolder) {}

void InstallationBackup::Begin() {
  Forget(folder_);
  CreatePrivateFolders(root_, folder_);
  Journal journal;
  journal.list_kept = fs::exists(root_ / kLocalList);
  if (journal.list_kept) platform::CopyFileDurably(root_ / kLocalList, KeptList(folder_));
  platform::WriteFileDurably(JournalFile(folder_), JournalText(journal));
}

void InstallationBackup::Keep(const std::filesystem::path& target) {
  const fs::path path =
      (root_ / target).lexically_normal().lexically_relative(root_.lexically_normal());
  if (!IsInstallationPath(path)) {
    throw std::invalid_argument(target.string() + " is no file of the installation in " +
                                root_.string());
  }
  std::optional<Journal> journal = ReadJournal(folder_);
  if (!journal) throw NoBackupError(folder_);
  if (journal->Holds(path)) return;
  const fs::path current = root_ / path;
  const bool replaced = fs::exists(current);
  if (replaced) {
    const fs::path kept = KeptFile(folder_, path);
    CreatePrivateFolders(folder_, kept.parent_path());
    platform::CopyFileDurably(current, kept,
                              fs::status(current).permissions() & fs::perms::owner_all);
  }
  journal->entries.push_back({replaced, path});
  platform::WriteFileDurably(JournalFile(folder_), JournalText(*journal));
}

bool InstallationBackup::Exists() const {
  try {
    const std::optional<Journal> journal = ReadJournal(folder_);
    return journal && journal->HoldsSomething();
  } catch (const std::runtime_error&) {
    // A journal that cannot be read is still a backup; Restore then says why
    // it cannot be used.
    return true;
  }
}

std::vector<std::filesystem::path> InstallationBackup::KeptPaths() const {
  std::vector<fs::path> paths;
  if (const std::optional<Journal> journal = ReadJournal(folder_)) {
    for (const KeptPath& entry : journal->entries) paths.push_back(entry.path);
  }
  return paths;
}

void InstallationBackup::Restore() {
  // Everything is checked by the reading before the first file is touched.
  const std::optional<Journal> journal = ReadJournal(folder_);
  if (!journal || !journal->HoldsSomething()) {
    throw std::runtime_error("there is no installation to undo: no backup in " + folder_.string());
  }
  for (const KeptPath& entry : journal->entries) {
    const fs::path target = root_ / entry.path;
    if (entry.replaced) {
      const fs::path kept = KeptFile(folder_, entry.path);
      platform::CopyFileDurably(kept, target, fs::status(kept).permissions());
    } else {
      fs::remove(target);
    }
  }
  if (journal->list_kept) {
    platform::CopyFileDurably(KeptList(folder_), root_ / kLocalList);
  } else {
    fs::remove(root_ / kLocalList);
  }
  Forget(folder_);
}

}  // namespace qmx::up
