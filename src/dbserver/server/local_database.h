// What start-up learns of an office database kept on this machine: the
// running MySQL server, its data folder, whether the office database has been
// created there, and the folder of the users' stored files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/server_settings.h"
#include "platform/process.h"

namespace qmx {

inline constexpr std::string_view kStartOk = "OK";
inline constexpr std::string_view kStartDbCreateError = "DBCreateError";
inline constexpr std::string_view kStartDbNone = "DBNone";

struct LocalDatabase {
  std::string start_state;  // "OK" or "DBCreateError"
  std::filesystem::path data_folder;
  std::filesystem::path user_file_folder;
};

// The process id of the first of `names` (the MySqlProcess setting) that
// runs among `processes`; ASCII case ignored.
std::optional<long> FindMySqlServer(const std::vector<std::string>& names,
                                    const std::vector<platform::ProcessEntry>& processes);

// The value of "--datadir=X" or "--datadir X" in a server's command line;
// empty when it has none.
std::string DataDirArgument(const std::vector<std::string>& arguments);

// The MySqlDataDir setting, else the running server's --datadir, else
// /var/lib/mysql.
std::filesystem::path MySqlDataFolder(const ServerSettings& settings, long server_pid);

// Looks at the office database of the server with process id `server_pid`: "OK" when
// "dataqmb/tbl_suits.frm" exists in its data folder, else "DBCreateError".
// The user-file folder (UserFileFolder, else <data>/dataqmb/UserFile) is
// created when missing, but only when its parent exists: creating "dataqmb"
// ourselves would show MySQL a database that was never created.
LocalDatabase InspectLocalDatabase(const ServerSettings& settings, long server_pid);

}  // namespace qmx
