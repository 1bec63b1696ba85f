// The checks of "qmxctl health", in the order they run: DsQMX answers on its
// port, SvQMX answers on its window and its message port is open, the local
// MySQL account can log in, Temp/ and the user-file folder have room, and a
// recent nightly backup exists. Each looks at one part and returns one
// result; none of them changes anything.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "common/server_settings.h"
#include "health/health_result.h"

namespace qmx {

// What the checks look at, gathered once from the settings and this
// installation.
struct HealthFacts {
  ServerSettings settings;
  int db_port = 0;       // [Common] DsPort
  int message_port = 0;  // [Common] SvPort
  std::filesystem::path temp_folder;
  std::filesystem::path user_file_folder;
  std::chrono::milliseconds timeout{10000};  // for each server's answer
  std::time_t now = 0;
};

// Sends DsQMX one request on 127.0.0.1:DsPort that needs no login and reads
// nothing of the office's data; any answer proves it serves requests.
HealthResult CheckDatabaseServer(const HealthFacts& facts);

// Asks the running SvQMX for its status, as "qmxctl status" does, and
// connects to its message port (closed again at once, nothing sent).
HealthResult CheckMessageServer(const HealthFacts& facts);

// Logs in with the local account of the settings and runs SELECT 1.
HealthResult CheckMariaDb(const HealthFacts& facts);

// Free space of the file system of `folder`; a WARNING below `min_free_mb`
// MiB, or when the folder is missing or cannot be read.
HealthResult CheckFreeSpace(std::string name, const std::filesystem::path& folder,
                            uint64_t min_free_mb);

// The newest finished nightly backup in `backup_folder`: a WARNING when
// there is none or it is older than `max_age_hours` at `now`. An empty
// `backup_folder` means nightly backups are not used: nothing to check.
HealthResult CheckNightlyBackups(const std::string& backup_folder, int max_age_hours,
                                 std::time_t now);

// Every check in order. A check that throws counts as CRITICAL with the
// reason, so that the others still run.
std::vector<HealthResult> RunHealthChecks(const HealthFacts& facts);

}  // namespace qmx
