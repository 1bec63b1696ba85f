#include "dbserver/server/local_database.h"

#include <system_error>

#include "common/field_list.h"
#include "common/process_lookup.h"
#include "platform/program_path.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDataDirOption = "--datadir";
constexpr std::string_view kDefaultDataFolder = "/var/lib/mysql";
constexpr std::string_view kOfficeDatabase = "dataqmb";

void CreateOneLevel(const fs::path& folder) {
  std::error_code error;
  if (fs::is_directory(folder.parent_path(), error)) fs::create_directory(folder, error);
  // A folder that cannot be made now fails the first operation that stores a
  // file in it, as a missing one would.
}

}  // namespace

std::optional<long> FindMySqlServer(const std::vector<std::string>& names,
                                    const std::vector<platform::ProcessEntry>& processes) {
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
    if (argument.starts_with(kDataDirOption) && argument.size() > kDataDirOption.size() &&
        argument[kDataDirOption.size()] == '=') {
      return std::string(argument.substr(kDataDirOption.size() + 1));
    }
  }
  return {};
}

fs::path MySqlDataFolder(const ServerSettings& settings, long server_pid) {
  if (!settings.mysql_data_dir.empty()) return settings.mysql_data_dir;
  std::string argument = DataDirArgument(platform::ProcessArguments(server_pid));
  if (!argument.empty()) return argument;
  return kDefaultDataFolder;
}

LocalDatabase InspectLocalDatabase(const ServerSettings& settings, long server_pid) {
  LocalDatabase local;
  local.data_folder = MySqlDataFolder(settings, server_pid);
  fs::path office = local.data_folder / kOfficeDatabase;
  local.user_file_folder =
      settings.user_file_folder.empty() ? office / "UserFile" : fs::path(settings.user_file_folder);
  CreateOneLevel(local.user_file_folder);
  std::error_code error;
  local.start_state = fs::exists(office / "tbl_suits.frm", error) ? kStartOk : kStartDbCreateError;
  return local;
}

}  // namespace qmx
