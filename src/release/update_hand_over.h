// Handing a needed update over to the updater UpSvQMX. The updater cannot
// replace itself while it runs, so a new version of it is fetched here
// first and recorded in the local update list; the rest of the change list
// goes to the updater in a hand-over file "Temp/{GUID}.upt".
#pragma once

#include <filesystem>
#include <string>

#include "platform/window_endpoint.h"
#include "release/up_file.h"
#include "release/update_source.h"

namespace qmx {

inline constexpr std::string_view kUpdaterProgram = "UpSvQMX";
inline constexpr std::string_view kHandOverExtension = ".upt";

// A name for a new hand-over file: a braced GUID and ".upt".
std::string NewHandOverName();

// Whether a list entry's name (UTF-8) names a file and never a way out of
// its folder: not empty, ".", "..", without "/", "\\" or control characters.
bool IsPlainFileName(std::string_view name);

// The installation's places the hand-over uses.
struct UpdatePlaces {
  std::filesystem::path program_folder;  // Bin/
  std::filesystem::path LocalList() const;
  std::filesystem::path TempFolder() const;
};

// The index of the updater's own entry in `changes`, or -1.
int UpdaterEntryIndex(const TUpFile& changes);

// Downloads the updater of `changes` item `index` over the one in the
// program folder (checked against the signed manifest; replaced only when
// complete) and records its version in the local update list.
FetchFailure RenewUpdater(const TUpFile& changes, int index, UpdateSource& source,
                          const UpdatePlaces& places);

// Saves `changes` as a new hand-over file in the temp folder and starts the
// updater with the three arguments: our window, DsQMX's window and the
// hand-over file's bare name. Returns that name; empty when the file could
// not be written (nothing is started then).
std::string StartUpdater(const TUpFile& changes, const UpdatePlaces& places,
                         platform::WindowHandle own_window, platform::WindowHandle dsqmx_window);

}  // namespace qmx
