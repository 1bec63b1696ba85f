// A private folder for what a backup or restore must not leave behind: the
// option file with the database password and the database tools' messages.
#pragma once

#include <filesystem>

namespace qmx {

// Creates a private folder (0700) of its own; removes it with everything in
// it when it goes.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Creates `folder` (its parent must exist) for this account only;
// std::filesystem_error when it exists already or cannot be created.
void CreatePrivateFolder(const std::filesystem::path& folder);

}  // namespace qmx
