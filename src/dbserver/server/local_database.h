// What start-up learns of an office database kept on this machine: the
// running MySQL server, its data folder, whether the office database has been
// created there, and the folder of the users' stored files.
#pragma once

#include <filesystem>
#include <string>

#include "common/server_settings.h"
#include "office/office_folders.h"

namespace qmx {

inline constexpr std::string_view kStartOk = "OK";
inline constexpr std::string_view kStartDbCreateError = "DBCreateError";
inline constexpr std::string_view kStartDbNone = "DBNone";

struct LocalDatabase {
  std::string start_state;  // "OK" or "DBCreateError"
  std::filesystem::path data_folder;
  std::filesystem::path user_file_folder;
};

// Looks at the office database of the server with process id `server_pid`:
// "OK" when "dataqmb/tbl_suits.frm" exists in its data folder, else
// "DBCreateError". The user-file folder is created when missing, but only
// when its parent exists: creating "dataqmb" ourselves would show MySQL a
// database that was never created.
LocalDatabase InspectLocalDatabase(const ServerSettings& settings, long server_pid);

}  // namespace qmx
