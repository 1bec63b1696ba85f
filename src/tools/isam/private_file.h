// Files the tool writes (the store, exports of templates, options and
// tables) hold the office's data: they are for the account's own use only.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qmx {

// Gives `path` mode 0600. Throws FileError.
void MakePrivate(const std::filesystem::path& path);

// Writes `bytes` to `path` with mode 0600, set before the content arrives
// (also on a file that was there). Throws FileError.
void WritePrivateFile(const std::string& path, std::string_view bytes);

}  // namespace qmx
