/*
 * Finds the folder of the users' stored files: the configured one if set, else a fixed subfolder
 * of the MySQL data folder, looked up with process id 0 when no server process is found.
 */
#include "admin/office_folders.h"

#include <optional>

#include "dbserver/server/local_database.h"
#include "platform/process.h"

namespace qmx {

std::filesystem::path UserFileFolder(const ServerSettings& settings) {
  if (!settings.user_file_folder.empty()) return settings.user_file_folder;
  const std::optional<long> server =
      FindMySqlServer(settings.mysql_process, platform::ListProcesses());
  return MySqlDataFolder(settings, server.value_or(0)) / "dataqmb" / "UserFile";
}

}  // namespace qmx
