#include "dbserver/server/local_database.h"

#include <system_error>

namespace qmx {
namespace {

namespace fs = std::filesystem;

void CreateOneLevel(const fs::path& folder) {
  std::error_code error;
  if (fs::is_directory(folder.parent_path(), error)) fs::create_directory(folder, error);
  // A folder that cannot be made now fails the first operation that stores a
  // file in it, as a missing one would.
}

}  // namespace

LocalDatabase InspectLocalDatabase(const ServerSettings& settings, long server_pid) {
  LocalDatabase local;
  local.data_folder = MySqlDataFolder(settings, server_pid);
  local.user_file_folder = UserFileFolderBeside(settings, [&local] { return local.data_folder; });
  CreateOneLevel(local.user_file_folder);
  local.start_state = HoldsOfficeDatabase(local.data_folder) ? kStartOk : kStartDbCreateError;
  return local;
}

}  // namespace qmx
