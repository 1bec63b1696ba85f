// The comparison of the installed update list (Data/QMX.SV) with the one the
// maker's site offers ("/Execute/QMX.SV").
#pragma once

#include <filesystem>

#include "release/up_file.h"
#include "release/update_source.h"

namespace qmx {

enum class UpdateOutcome {
  kNoUpdate = 100,
  kListUnreadable = 101,  // the remote list could not be fetched or was refused
  kUpdateNeeded = 102,
};

// The local list; an absent or unreadable file gives an empty list.
TUpFile LoadLocalUpdateList(const std::filesystem::path& file);

// Fills `changes` with a copy (uFileKind left empty) of every remote item
// that the local list lacks by uFileName or whose uFileVer differs as text.
// A fetched list that does not read as an update list counts as empty. A
// list that cannot be fetched or fails its signature check gives
// kListUnreadable, with the reason in `failure` when it is given.
UpdateOutcome CompareUpdateLists(const TUpFile& local, UpdateSource& source, TUpFile& changes,
                                 FetchFailure* failure = nullptr);

}  // namespace qmx
