// Putting files in place so that nothing is ever half-written: the new
// content goes to a file beside the target, is flushed to the disk and then
// renamed over the target, and the folder is flushed too. A crash or a full
// disk leaves either the old file or the new one, never a mix.
#pragma once

#include <filesystem>
#include <string_view>

namespace qmx::platform {

// The permissions of files the programs install: their own account only.
inline constexpr std::filesystem::perms kPrivateFile =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
inline constexpr std::filesystem::perms kPrivateProgram =
    kPrivateFile | std::filesystem::perms::owner_exec;

// Writes `bytes` to `target` through a file beside it with `mode`. Throws
// std::system_error; the target is then untouched and no file is left
// beside it.
void WriteFileDurably(const std::filesystem::path& target, std::string_view bytes,
                      std::filesystem::perms mode = kPrivateFile);

// Copies the file `source` to `target` the same way.
void CopyFileDurably(const std::filesystem::path& source, const std::filesystem::path& target,
                     std::filesystem::perms mode = kPrivateFile);

}  // namespace qmx::platform
