// Where an office's database and files live on this machine: the running
// MySQL server, its data folder, and the folder of the users' stored files.
// DsQMX, its creation operations and the administrator's tools all follow
// these rules, so that each finds what the others wrote.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/server_settings.h"
#include "platform/process.h"

namespace qmx {

// The office database's name, and so its folder in the server's data folder.
inline constexpr std::string_view kOfficeDatabaseFolder = "dataqmb";

// The process id of the first of `names` (the MySqlProcess setting) that
// runs among `processes`; ASCII case ignored.
std::optional<long> FindMySqlServer(const std::vector<std::string>& names,
                                    const std::vector<platform::ProcessEntry>& processes);

// The value of "--datadir=X" or "--datadir X" in a server's command line;
// empty when it has none.
std::string DataDirArgument(const std::vector<std::string>& arguments);

// The MySqlDataDir setting, else the --datadir of the server with process id
// `server_pid`, else /var/lib/mysql.
std::filesystem::path MySqlDataFolder(const ServerSettings& settings, long server_pid);

// The users' stored files: UserFileFolder, else <data folder>/dataqmb/UserFile.
// `data_folder` is asked only when the setting names no folder, since
// finding the server's data folder may cost a process scan or a query.
std::filesystem::path UserFileFolderBeside(
    const ServerSettings& settings, const std::function<std::filesystem::path()>& data_folder);

// The same beside the data folder of the running MySQL server.
std::filesystem::path UserFileFolder(const ServerSettings& settings);

// Whether the server data folder `data_folder` holds the office database
// (its case table).
bool HoldsOfficeDatabase(const std::filesystem::path& data_folder);
// The same for the running MySQL server; false when none runs.
bool OfficeDatabaseExists(const ServerSettings& settings);

}  // namespace qmx
