// The frame data of a case: everything the clients show beside one case (its
// hearings, deadlines, progress entries, files, preparations, procedures and
// related cases as sections, its client and its parties as reply fields).
// Shared by the frame-data view and the case search, which shows its first
// case at once.
#pragma once

#include <string_view>

#include "common/field_list.h"
#include "dbserver/runner/db_use.h"

namespace qmx {

// Appends the sections Judg, Unch, Moti, File, Prep, Proc and Rela to the
// result file with their sizes, then the client fields of `cl_key` and
// `work_key` (when `cl_key` is not empty), `suit_key` and the parties.
void WriteSuitFrameData(TDBUse& db, FieldList& reply, std::string_view suit_key,
                        std::string_view cl_key, std::string_view work_key);

}  // namespace qmx
