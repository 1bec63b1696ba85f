/*
 * Turns names from update lists into paths below the installation's root. Each name is first
 * converted from code page 949 to UTF-8 and then checked as a plain file name, so the text that is
 * checked is the text that becomes the path. A refusal is an empty optional, which callers have to
 * test before use.
 */
#include "updater/installation_folders.h"

#include <utility>

#include "common/codepage.h"
#include "release/update_hand_over.h"

namespace qmx::up {
namespace {

// A code page 949 name as a path piece; nothing when it does not convert.
std::optional<std::string> Utf8Of(std::string_view cp949) {
  try {
    return Cp949ToUtf8(cp949);
  } catch (const CodePageError&) {
    return std::nullopt;
  }
}

std::optional<std::filesystem::path> FileIn(const std::filesystem::path& folder,
                                            std::string_view cp949_name) {
  const std::optional<std::string> name = Utf8Of(cp949_name);
  if (!name || !IsPlainFileName(*name)) return std::nullopt;
  return folder / *name;
}

}  // namespace

InstallationFolders InstallationFolders::OfProgramFolder(
    const std::filesystem::path& program_folder) {
  // Takes the path as text: "/srv/qmx/Bin" gives "/srv/qmx", but a trailing slash would give the
  // Bin folder itself.
  return InstallationFolders(program_folder.parent_path());
}

std::optional<std::filesystem::path> InstallationFolders::TargetOf(const TUpFileItem& item) const {
  const std::optional<std::string> dir = Utf8Of(item.uDir);
  if (!dir) return std::nullopt;
  std::filesystem::path folder = root_;
  // uDir may name a folder below a folder, as the site's paths do.
  std::string_view rest = *dir;
  // "Data/Map" adds "Data", then "Map"; an empty uDir skips the loop and means the root.
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string_view piece = rest.substr(0, slash);
    if (!IsPlainFileName(piece)) return std::nullopt;
    folder /= piece;
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    // A slash with nothing after it, as in "Data/", is refused.
    if (slash != std::string_view::npos && rest.empty()) return std::nullopt;
  }
  return FileIn(folder, item.uFileName);
}

std::optional<std::filesystem::path> InstallationFolders::WorkCopyOf(
    const TUpFileItem& item) const {
  return FileIn(WorkFolder(), item.uFileName);
}

bool IsHandOverName(std::string_view name) {
  // The size test refuses a bare ".upt".
  return name.size() > kHandOverExtension.size() && name.ends_with(kHandOverExtension) &&
         IsPlainFileName(name) && name.find("..") == std::string_view::npos;
}

}  // namespace qmx::up
