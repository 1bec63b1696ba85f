/*
 * Checks the installation against the update source's list and saves the entries that differ as a
 * hand-over file. Run fetches the list, measures the installed files, compares, and writes a file
 * only when something differs. Measuring has to come before Compare, which reads the sizes it
 * stores in local_; that object belongs to the caller, who sees the new sizes too.
 */
#include "updater/file_test.h"

#include <filesystem>
#include <system_error>

#include "common/codepage.h"
#include "updater/file_update.h"
#include "updater/updater_texts.h"

namespace qmx::up {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRemoteList = "QMX.SV";

}  // namespace

TFileTest::TFileTest(const JobContext& job, const InstallationFolders& folders,
                     UpdateSource& source, TUpFile& local)
    : job_(job), folders_(folders), source_(source), local_(local) {}

CheckOutcome TFileTest::Run() {
  FetchFailure failure = FetchFailure::kNone;
  const std::optional<std::string> list = source_.FetchList(&failure);
  if (!list) {
    // An unreachable site is said by the report; a list that cannot be
    // trusted needs its own words.
    if (failure != FetchFailure::kNotFetched) {
      job_.Notice(FetchFailureText(failure, kRemoteList));
    }
    return {CheckResult::kUnreachable, {}};
  }
  TUpFile remote;
  remote.LoadFromStream(*list);
  MeasureInstalledFiles();
  TUpFile changes = Compare(remote);
  if (changes.Items.Count() == 0) return {CheckResult::kSame, {}};
  const std::string name = NewHandOverName();
  std::error_code ignored;
  fs::create_directories(folders_.WorkFolder(), ignored);
  changes.FileName = (folders_.WorkFolder() / name).string();
  changes.SaveToFile();
  // Only the bare name is returned; the file lies under WorkFolder().
  return {CheckResult::kChanged, name};
}

void TFileTest::MeasureInstalledFiles() {
  for (int i = 0; i < local_.Items.Count(); ++i) {
    TUpFileItem& item = local_.Items[i];
    const std::optional<fs::path> target = folders_.TargetOf(item);
    std::error_code error;
    // A file that is missing or cannot be measured keeps the size local_ already had. Compare
    // still notices a missing one through IsInPlace.
    if (!target || !fs::is_regular_file(*target, error)) continue;
    const uintmax_t size = fs::file_size(*target, error);
    if (error) continue;
    item.uFileSize = static_cast<double>(size);
    job_.Label(item.uFileName + Ko(kLabelMeasuring));
  }
}

// A file missing from its place differs too, whatever the list says: the
// check exists to repair the installation.
TUpFile TFileTest::Compare(const TUpFile& remote) const {
  TUpFile changes;
  for (const TUpFileItem& item : remote.Items) {
    if (IsUpdaterEntry(item.uFileName)) continue;
    job_.Label(item.uFileName + Ko(kLabelComparing));
    const int index = local_.Items.IndexOfFile(item.uFileName);
    // The index test comes first so that Items is never indexed with a negative number. An entry
    // with the same version still differs when the list says 1000 bytes and the disk holds 900.
    const bool differs = index < 0 || local_.Items[index].uFileVer != item.uFileVer ||
                         local_.Items[index].uFileSize != item.uFileSize || !IsInPlace(item);
    if (differs) RecordItem(changes.Items, item);
  }
  return changes;
}

bool TFileTest::IsInPlace(const TUpFileItem& item) const {
  const std::optional<fs::path> target = folders_.TargetOf(item);
  std::error_code error;
  // is_regular_file gives false on an error, so a file that cannot be examined counts as missing,
  // as does an entry without a target.
  return target && fs::is_regular_file(*target, error);
}

}  // namespace qmx::up
