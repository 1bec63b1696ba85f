// TFileUpadte: the installation from a hand-over file, on the worker thread.
// The listed files are downloaded (checked against the maker's signed
// manifest) into the work folder, the servers are closed when one of their
// programs is among them, and the files are put in place from the last to
// the first, each old file kept in the installation's backup first and each
// new one written whole or not at all.
#pragma once

#include <string_view>

#include "release/up_file.h"
#include "release/update_source.h"
#include "updater/installation_backup.h"
#include "updater/installation_folders.h"
#include "updater/job_context.h"

namespace qmx::up {

enum class InstallOutcome {
  kNothing = 100,         // the job list was empty
  kDownloadFailed = 101,  // a download failed or was refused
  kNotPlaced = 102,       // a server stayed alive, or a file could not be put in place
  kInstalled = 103,
};

struct InstallResult {
  InstallOutcome outcome = InstallOutcome::kNothing;
  // A server program was downloaded and both servers closed for it: the
  // database server is to be started at the end.
  bool servers_closed = false;
};

class TFileUpadte {
 public:
  // `local`: the local update list, which the installation records its
  // files in and saves; nobody else touches it meanwhile.
  TFileUpadte(const JobContext& job, const InstallationFolders& folders, UpdateSource& source,
              InstallationBackup& backup, TUpFile& local);

  // `hand_over_name`: a bare name in the work folder (IsHandOverName).
  InstallResult Run(std::string_view hand_over_name);

 private:
  void DownloadAll(const TUpFileItems& jobs);
  void Download(const TUpFileItem& item, uint64_t finished_bytes);
  void PutInPlace();
  void CopyInPlace(const TUpFileItem& item);
  void Fail(InstallOutcome outcome) { result_.outcome = outcome; }

  const JobContext& job_;
  const InstallationFolders& folders_;
  UpdateSource& source_;
  InstallationBackup& backup_;
  TUpFile& local_;
  TUpFileItems downloaded_;
  bool server_downloaded_ = false;
  InstallResult result_;
};

// Records `item` in `list`: the item of the same uFileName, or a new one,
// takes its uType, uDir, uFileName, uFileSize and uFileVer.
void RecordItem(TUpFileItems& list, const TUpFileItem& item);

// Whether an update list's uFileName names the updater itself, which cannot
// replace itself while it runs.
bool IsUpdaterEntry(std::string_view file_name);

// An update list's size in bytes (a floating-point field).
uint64_t SizeOf(const TUpFileItem& item);

}  // namespace qmx::up
