// TFileTest: the file check, on the worker thread. The installed files are
// compared with the remote update list by version and by measured size; the
// files that differ, or are missing, become a new hand-over file for an
// installation.
#pragma once

#include <string>

#include "release/up_file.h"
#include "release/update_source.h"
#include "updater/installation_folders.h"
#include "updater/job_context.h"

namespace qmx::up {

enum class CheckResult {
  kSame = 100,
  kChanged = 101,      // the change list was saved as a hand-over file
  kUnreachable = 102,  // the remote list could not be fetched or trusted
};

struct CheckOutcome {
  CheckResult result = CheckResult::kSame;
  std::string hand_over_name;  // with kChanged: its bare name in the work folder
};

class TFileTest {
 public:
  // `local`: the local update list; the check sets the sizes of the files
  // it finds to their measured sizes.
  TFileTest(const JobContext& job, const InstallationFolders& folders, UpdateSource& source,
            TUpFile& local);

  CheckOutcome Run();

 private:
  void MeasureInstalledFiles();
  TUpFile Compare(const TUpFile& remote) const;
  bool IsInPlace(const TUpFileItem& item) const;

  const JobContext& job_;
  const InstallationFolders& folders_;
  UpdateSource& source_;
  TUpFile& local_;
};

}  // namespace qmx::up
