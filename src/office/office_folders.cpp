/*
 * Works out paths by falling from the settings to the running server and then to a built-in
 * default. UserFileFolder and OfficeDatabaseExists look up the server in the process list,
 * MySqlDataFolder turns its process id into a data folder, and the office's folder names are
 * appended to that. Paths are only computed and tested here; no folder is created.
 */
#include "office/office_folders.h"

#include <system_error>

#include "common/field_list.h"
#include "common/process_lookup.h"
#include "platform/program_path.h"

namespace qmx {
namespace {

constexpr std::string_view kDataDirOption = "--datadir";
constexpr std::string_view kDefaultDataFolder = "/var/lib/mysql";
constexpr std::string_view kUserFileFolder = "UserFile";

}  // namespace

std::optional<long> FindMySqlServer(const std::vector<std::string>& names,
                                    const std::vector<platform::ProcessEntry>& processes) {
  // The names form the outer loop, so their order wins over the order of the processes.
  for (const std::string& name : names) {
    FieldList found;
    FindProcessByExeName(found, name, processes);
    if (found.Has("ProcessID")) return std::stol(found.Get("ProcessID"));
  }
  return std::nullopt;
}

std::string DataDirArgument(const std::vector<std::string>& arguments) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    if (argument == kDataDirOption && i + 1 < arguments.size()) return arguments[i + 1];
    // The '=' must follow the option directly, so "--datadir-x=/d" is passed over, and the size
    // test keeps the index inside the text. "--datadir=" yields an empty value, which
    // MySqlDataFolder treats like a missing option.
    if (argument.starts_with(kDataDirOption) && argument.size() > kDataDirOption.size() &&
        argument[kDataDirOption.size()] == '=') {
      return std::string(argument.substr(kDataDirOption.size() + 1));
    }
  }
  return {};
}

std::filesystem::path MySqlDataFolder(const ServerSettings& settings, long server_pid) {
  if (!settings.mysql_data_dir.empty()) return settings.mysql_data_dir;
  std::string argument = DataDirArgument(platform::ProcessArguments(server_pid));
  if (!argument.empty()) return argument;
  return kDefaultDataFolder;
}

std::filesystem::path UserFileFolderBeside(
    const ServerSettings& settings, const std::function<std::filesystem::path()>& data_folder) {
  if (!settings.user_file_folder.empty()) return settings.user_file_folder;
  return data_folder() / kOfficeDatabaseFolder / kUserFileFolder;
}

std::filesystem::path UserFileFolder(const ServerSettings& settings) {
  return UserFileFolderBeside(settings, [&settings] {
    const std::optional<long> server =
        FindMySqlServer(settings.mysql_process, platform::ListProcesses());
    // Without a server the id is 0; a mysql_data_dir setting is still taken before the id is used.
    return MySqlDataFolder(settings, server.value_or(0));
  });
}

bool HoldsOfficeDatabase(const std::filesystem::path& data_folder) {
  std::error_code error;
  // This overload reports a failure through `error` and returns false, where the other would
  // throw.
  return std::filesystem::exists(data_folder / kOfficeDatabaseFolder / "tbl_suits.frm", error);
}

bool OfficeDatabaseExists(const ServerSettings& settings) {
  const std::optional<long> server =
      FindMySqlServer(settings.mysql_process, platform::ListProcesses());
  // The && keeps *server from being read when no server was found.
  return server && HoldsOfficeDatabase(MySqlDataFolder(settings, *server));
}

}  // namespace qmx
