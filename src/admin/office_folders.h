// Where an office's files live on this machine, by the same rules as DsQMX,
// for the tools that back them up or look after them.
#pragma once

#include <filesystem>

#include "common/server_settings.h"

namespace qmx {

// Where DsQMX keeps the users' stored files: UserFileFolder, else
// <data folder of the running MySQL server>/dataqmb/UserFile.
std::filesystem::path UserFileFolder(const ServerSettings& settings);

}  // namespace qmx
