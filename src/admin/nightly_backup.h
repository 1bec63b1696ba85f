// The nightly backup that the service manager's timer runs: a backup into a
// new dated folder of [Server] BackupFolder, then the oldest finished ones
// beyond BackupsKept removed, so that the folder never fills the disk.
#pragma once

#include <ctime>
#include <string>

#include "common/server_settings.h"

namespace qmx {

// What was written and removed, for the journal. AdminError (refused)
// without a BackupFolder setting or while another nightly backup runs; a
// failed backup leaves no folder behind and removes nothing.
std::string RunNightlyBackup(const ServerSettings& settings, const std::string& office_database,
                             std::time_t now);

}  // namespace qmx
