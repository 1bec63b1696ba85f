// Request files that an earlier run left in Temp: uploads ("{GUID}.$$$")
// and results ("{GUID}.D$$") of requests that the end of that run cut short.
// Nothing else reads them, so the start of the next run removes them.
#pragma once

#include <cstddef>
#include <filesystem>

namespace qmx {

// Deletes the upload and result files in `temp_folder`; other files (the
// updater's hand-over files among them) stay. Returns how many went.
size_t RemoveStaleRequestFiles(const std::filesystem::path& temp_folder);

}  // namespace qmx
