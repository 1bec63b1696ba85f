// Where the updater's files are: everything is formed from the installation's
// root, the folder above the program folder. Names from update lists and the
// command line decide only a file's name, never where it goes: a name that
// would lead outside its folder is refused.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "release/up_file.h"
#include "release/update_hand_over.h"

namespace qmx::up {

class InstallationFolders {
 public:
  explicit InstallationFolders(std::filesystem::path root) : root_(std::move(root)) {}
  // The root of the program folder `program_folder` ("<root>/Bin").
  static InstallationFolders OfProgramFolder(const std::filesystem::path& program_folder);

  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path ProgramFolder() const { return root_ / "Bin"; }
  std::filesystem::path LocalList() const { return root_ / "Data" / "QMX.SV"; }
  std::filesystem::path WorkFolder() const { return root_ / "Temp"; }

  // "<root>/<uDir>/<uFileName>" in UTF-8; nothing for a name that is not a
  // plain file name, a uDir that is not a relative path of plain names, or
  // a text that does not convert from code page 949.
  std::optional<std::filesystem::path> TargetOf(const TUpFileItem& item) const;
  // "<root>/Temp/<uFileName>", refused the same way.
  std::optional<std::filesystem::path> WorkCopyOf(const TUpFileItem& item) const;

 private:
  std::filesystem::path root_;
};

// A hand-over file's name as the message server passes it: a bare name
// ending in ".upt", without "/", "\\" or "..".
bool IsHandOverName(std::string_view name);

}  // namespace qmx::up
