/*
 * Loads a job list, downloads its files one by one into the work folder and then copies those that
 * arrived to their targets. The list downloaded_ links the two passes: it holds just the items
 * whose download succeeded, so one failed file does not hold back the others. Failures are noted
 * in result_, and the local list is still saved afterwards. The window follows through small model
 * changes handed to job_.change.
 */
#include "updater/file_update.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "common/codepage.h"
#include "platform/durable_file.h"
#include "updater/server_steps.h"
#include "updater/updater_texts.h"

namespace qmx::up {
namespace {

namespace fs = std::filesystem;

// Progress reaches the window at most this often: a tick per received block
// would flood the main thread.
constexpr std::chrono::milliseconds kProgressInterval{100};

bool IsServerProgram(std::string_view file_name) {
  return NamesProgram(file_name, "SvQMX") || NamesProgram(file_name, "DsQMX");
}

// A path for a label; shown as it is when it has no code page 949 form.
std::string PathLabel(const fs::path& path) {
  try {
    return Utf8ToCp949(path.string());
  } catch (const CodePageError&) {
    return path.string();
  }
}

}  // namespace

bool IsUpdaterEntry(std::string_view file_name) {
  return NamesProgram(file_name, "UpSvQMX");
}

// The size comes from a list, so NaN, infinity, zero and negative values count as 0; converting
// the first two to an integer would be undefined. A fraction is cut off: 1536.7 gives 1536.
uint64_t SizeOf(const TUpFileItem& item) {
  return std::isfinite(item.uFileSize) && item.uFileSize > 0 ? static_cast<uint64_t>(item.uFileSize)
                                                             : 0;
}

void RecordItem(TUpFileItems& list, const TUpFileItem& item) {
  const int index = list.IndexOfFile(item.uFileName);
  // An existing entry is overwritten where it stands, so a name gets no second entry and fields
  // not assigned below keep their values.
  TUpFileItem& entry = index < 0 ? list.Add() : list[index];
  entry.uType = item.uType;
  entry.uDir = item.uDir;
  entry.uFileName = item.uFileName;
  entry.uFileSize = item.uFileSize;
  entry.uFileVer = item.uFileVer;
}

TFileUpadte::TFileUpadte(const JobContext& job, const InstallationFolders& folders,
                         UpdateSource& source, InstallationBackup& backup, TUpFile& local)
    : job_(job), folders_(folders), source_(source), backup_(backup), local_(local) {}

InstallResult TFileUpadte::Run(std::string_view hand_over_name) {
  TUpFile jobs;
  jobs.FileName = (folders_.WorkFolder() / hand_over_name).string();
  jobs.LoadFromFile();
  std::error_code ignored;
  // Removed once it is in memory, so the same job is not run from it again; a failed removal does
  // not stop the installation.
  fs::remove(jobs.FileName, ignored);
  if (jobs.Items.Count() == 0) return result_;
  // Success is assumed first and each Fail overwrites it, so the last failure decides: a refused
  // download followed by a failed copy ends as kNotPlaced.
  result_.outcome = InstallOutcome::kInstalled;
  job_.change([](UpdaterModel& model) { model.run_caption = Ko(kCaptionUpdating); });
  if (source_.HasKey()) {
    DownloadAll(jobs.Items);
    if (!job_.Stopping()) PutInPlace();
  } else {
    // Without the maker's key no file can be trusted, so none is taken.
    job_.Notice(FetchFailureText(FetchFailure::kNoKey, ""));
    Fail(InstallOutcome::kDownloadFailed);
  }
  job_.Label("");
  // Also after failures and a stop: what was put in place stays recorded.
  fs::create_directories(folders_.LocalList().parent_path(), ignored);
  local_.FileName = folders_.LocalList().string();
  local_.SaveToFile();
  return result_;
}

void TFileUpadte::DownloadAll(const TUpFileItems& jobs) {
  uint64_t total = 0;
  for (const TUpFileItem& item : jobs) {
    // The updater's entry is not downloaded below, so it must not count: sizes 100 and 300 beside
    // an updater entry of 50 give a total of 400.
    if (!IsUpdaterEntry(item.uFileName)) total += SizeOf(item);
  }
  job_.change([total](UpdaterModel& model) { model.total = {0, total}; });
  uint64_t finished = 0;
  for (const TUpFileItem& item : jobs) {
    if (job_.Stopping()) return;
    // The message server has put the updater in place before the hand-over:
    // only its entry is missing. Recorded in place of an older entry, since
    // the list is looked up by the first entry of a name.
    if (IsUpdaterEntry(item.uFileName)) {
      RecordItem(local_.Items, item);
      continue;
    }
    Download(item, finished);
    // Added after a failed download too, so that the total bar still reaches its end.
    finished += SizeOf(item);
    job_.change([finished](UpdaterModel& model) { model.total.position = finished; });
  }
}

void TFileUpadte::Download(const TUpFileItem& item, uint64_t finished_bytes) {
  const uint64_t size = SizeOf(item);
  job_.change([name = item.uFileName, size](UpdaterModel& model) {
    model.status_label = name;
    model.current = {0, size};
  });
  const std::optional<fs::path> work = folders_.WorkCopyOf(item);
  // The target is checked before anything is fetched, although it is used much later: CopyInPlace
  // dereferences both paths without asking again.
  if (!work || !folders_.TargetOf(item)) {
    job_.Notice(Ko(kTextBadFileName) + (item.uDir.empty() ? "" : item.uDir + "/") + item.uFileName);
    Fail(InstallOutcome::kDownloadFailed);
    return;
  }
  std::error_code ignored;
  fs::create_directories(folders_.WorkFolder(), ignored);
  const std::string site_path = SitePathOf(item);
  auto last_shown = std::chrono::steady_clock::now();
  // The byte count is a position within this file, so the total is the finished files plus it: 400
  // finished and 150 received show 550. The values are captured by copy because the change runs
  // later on the main thread.
  const FetchFailure failure = source_.Download(site_path, *work, [&](uint64_t bytes) {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_shown < kProgressInterval) return;
    last_shown = now;
    job_.change([bytes, finished_bytes](UpdaterModel& model) {
      model.current.position = bytes;
      model.total.position = finished_bytes + bytes;
    });
  });
  if (failure != FetchFailure::kNone) {
    job_.Notice(FetchFailureText(failure, site_path));
    Fail(InstallOutcome::kDownloadFailed);
    return;
  }
  // The last block's tick may have fallen within the interval and been dropped, so the bar is set
  // to its end here.
  job_.change([size](UpdaterModel& model) { model.current.position = size; });
  // Work copies are named by uFileName alone, so two items of one name share a file; the later
  // item replaces the earlier one here.
  const int index = downloaded_.IndexOfFile(item.uFileName);
  (index < 0 ? downloaded_.Add() : downloaded_[index]) = item;
  if (IsServerProgram(item.uFileName)) server_downloaded_ = true;
}

void TFileUpadte::PutInPlace() {
  job_.Label(Ko(kLabelDownloaded));
  const std::string preparing = Ko(kLabelPreparingCopy);
  job_.Label(preparing);
  // The servers are closed before the first copy and only for a server program; if one stays
  // alive, no target has been touched yet.
  if (server_downloaded_) {
    result_.servers_closed = CloseServers(job_, preparing);
    if (!result_.servers_closed) {
      Fail(InstallOutcome::kNotPlaced);
      return;
    }
  }
  // Begin forgets the previous backup, so returning here keeps that one usable when nothing
  // arrived.
  if (downloaded_.Count() == 0) return;
  try {
    backup_.Begin();
  } catch (const std::system_error& error) {
    job_.Notice(Ko(kTextBackupFailed) + error.what());
    Fail(InstallOutcome::kNotPlaced);
    return;
  }
  // The stop request is looked at between files, so a copy under way is finished.
  for (int i = downloaded_.Count() - 1; i >= 0 && !job_.Stopping(); --i) {
    CopyInPlace(downloaded_[i]);
  }
}

void TFileUpadte::CopyInPlace(const TUpFileItem& item) {
  // Both names were accepted when the file was downloaded.
  const fs::path work = *folders_.WorkCopyOf(item);
  const fs::path target = *folders_.TargetOf(item);
  std::error_code error;
  const fs::file_status status = fs::status(work, error);
  if (!fs::is_regular_file(status)) {
    Fail(InstallOutcome::kNotPlaced);
    return;
  }
  job_.Label(PathLabel(target) + Ko(kLabelCopying));
  try {
    backup_.Keep(target);
    fs::create_directories(target.parent_path());
    // Only the owner's permission bits are carried over: a work file with mode 0755 is installed
    // as 0700.
    platform::CopyFileDurably(work, target, status.permissions() & fs::perms::owner_all);
    // Recorded only after the copy succeeded; when Keep or the copy throws, the list still shows
    // the old version.
    RecordItem(local_.Items, item);
  } catch (const std::system_error& failure) {
    job_.Notice(Ko(kTextCopyFailed) + failure.what());
    Fail(InstallOutcome::kNotPlaced);
  }
  fs::remove(work, error);
}

}  // namespace qmx::up
