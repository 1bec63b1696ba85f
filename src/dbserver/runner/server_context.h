// What every handler object of the database server needs to know of its
// installation, fixed at start-up and shared read-only by all threads.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "common/call_stats.h"
#include "common/server_settings.h"

namespace qmx {

class IsamStore;
class LogonFacts;
class MySqlSessionPool;

struct DbServerContext {
  std::filesystem::path program_folder;    // Bin/ of the installation
  std::filesystem::path temp_folder;       // ../Temp: upload and result files
  std::filesystem::path data_folder;       // ../Data: the ISAM store
  std::filesystem::path user_file_folder;  // stored user and case files; empty when not local
  ServerSettings settings;                 // the [Server] section as read at start-up
  IsamStore* isam = nullptr;               // owned by the main thread; used only there
  // The office sessions kept between requests; null: a new one per request.
  // Shared, so that a worker still running at the end never outlives it.
  std::shared_ptr<MySqlSessionPool> sessions;
  // Where the login operations note the logins they answered; null: nowhere.
  std::shared_ptr<LogonFacts> logon_facts;
  // Where the run routines count every operation call, for `qmxctl stats`.
  std::shared_ptr<CallStats> operation_stats = std::make_shared<CallStats>();

  // The bytes a request's result may hold in memory before it goes to Temp/.
  uint64_t ResultMemoryLimit() const { return uint64_t(settings.result_memory_kib) * 1024; }
};

}  // namespace qmx
