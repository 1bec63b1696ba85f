// The upload block of a reference-store operation (a template file, option
// values), taken whole before the operation writes anything.
#pragma once

#include <optional>
#include <string>

namespace qmx {

// The bytes of the upload file `path`, which is deleted in every case, also
// when it cannot be read; nothing when the request had no block or its file
// is gone. Throws when the file exists but cannot be read whole.
std::optional<std::string> TakeIsamUpload(const std::string& path);

}  // namespace qmx
