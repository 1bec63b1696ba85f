/*
 * Brings the updater itself up to date and then passes the change list to it. UpdaterEntryIndex
 * finds the updater's entry, RenewUpdater downloads that file and records it in the local list,
 * and StartUpdater writes the list into the temp folder and launches the updater with the file's
 * name.
 */
#include "release/update_hand_over.h"

#include <algorithm>
#include <system_error>

#include "common/codepage.h"
#include "common/guid.h"
#include "common/shell_start.h"
#include "release/update_check.h"

namespace qmx {
namespace {

void RecordUpdater(const TUpFileItem& updater, const UpdatePlaces& places) {
  TUpFile local = LoadLocalUpdateList(places.LocalList());
  const int index = local.Items.IndexOfFile(updater.uFileName);
  if (index >= 0) {
    // An entry already present takes over the version alone; its other fields keep their local
    // values.
    local.Items[index].uFileVer = updater.uFileVer;
  } else {
    TUpFileItem& item = local.Items.Add();
    item = updater;
    item.uFileKind.clear();
  }
  local.SaveToFile();
}

}  // namespace

std::string NewHandOverName() {
  return NewGuidText() + std::string(kHandOverExtension);
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    // The cast matters where char is signed: the bytes of a Korean name in UTF-8 would be negative
    // there and count as control characters.
    return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
  });
}

std::filesystem::path UpdatePlaces::LocalList() const {
  return program_folder.parent_path() / "Data" / "QMX.SV";
}

std::filesystem::path UpdatePlaces::TempFolder() const {
  return program_folder.parent_path() / "Temp";
}

int UpdaterEntryIndex(const TUpFile& changes) {
  for (int i = 0; i < changes.Items.Count(); ++i) {
    if (NamesProgram(changes.Items[i].uFileName, kUpdaterProgram)) return i;
  }
  return -1;
}

FetchFailure RenewUpdater(const TUpFile& changes, int index, UpdateSource& source,
                          const UpdatePlaces& places) {
  const TUpFileItem& updater = changes.Items[index];
  const std::string name = Cp949ToUtf8(updater.uFileName);
  // Checked before the name is joined to the program folder, so that the target stays inside it.
  if (!IsPlainFileName(name)) return FetchFailure::kNotInManifest;
  const FetchFailure failure = source.Download(SitePathOf(updater), places.program_folder / name);
  // Recorded after success alone; otherwise the next comparison would find the new version listed
  // and skip a file that was not replaced.
  if (failure == FetchFailure::kNone) RecordUpdater(updater, places);
  return failure;
}

std::string StartUpdater(const TUpFile& changes, const UpdatePlaces& places,
                         platform::WindowHandle own_window, platform::WindowHandle dsqmx_window) {
  const std::string name = NewHandOverName();
  TUpFile hand_over;
  hand_over.Items = changes.Items;
  hand_over.FileName = (places.TempFolder() / name).string();
  hand_over.SaveToFile();
  std::error_code error;
  if (!std::filesystem::exists(hand_over.FileName, error)) return {};
  ShellStart(kUpdaterProgram, places.program_folder.string(),
             std::to_string(own_window) + " " + std::to_string(dsqmx_window) + " " + name);
  return name;
}

}  // namespace qmx
