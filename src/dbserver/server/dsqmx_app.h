// The database server program: start-up, the main thread's loop, the close
// command and the shutdown.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "dbserver/runner/logon_facts.h"
#include "dbserver/runner/server_context.h"
#include "dbserver/server/db_listener.h"
#include "dbserver/server/packet.h"
#include "net/main_thread.h"
#include "platform/instance_lock.h"
#include "platform/signals.h"
#include "platform/window_endpoint.h"
#include "sql/isam_store.h"

namespace qmx {

inline constexpr int kExitStartFailure = 1;
inline constexpr int kExitAlreadyRunning = 2;
inline constexpr int kExitMySqlNotRunning = 3;

class DsQmxApp {
 public:
  // How long the shutdown waits for running workers before it ends them with
  // the process.
  static constexpr std::chrono::milliseconds kWorkerWait{5000};

  DsQmxApp();
  ~DsQmxApp();
  DsQmxApp(const DsQmxApp&) = delete;
  DsQmxApp& operator=(const DsQmxApp&) = delete;

  // The whole life of the program on the calling (main) thread; the exit
  // code.
  int Run();

 private:
  // False when the program must end now; `exit_code` says how.
  bool Start(int& exit_code);
  std::shared_ptr<DbServerContext> MakeContext(std::string& start_state, int& exit_code);
  std::string OnWindowFrame(uint32_t number, const std::string& text);
  void OnCopyData(const std::string& text);
  void StartMessageServer();
  void Close();
  void Shutdown();

  std::shared_ptr<MainThread> main_thread_;
  // Shared with the workers, which record the logins they answered.
  std::shared_ptr<LogonFacts> logon_facts_ = std::make_shared<LogonFacts>();
  // Shared with the workers, which count their operations; made before the
  // window, which reads them.
  std::shared_ptr<CallStats> operation_stats_ = std::make_shared<CallStats>();
  std::unique_ptr<platform::InstanceLock> lock_;
  // The message server's arguments: our window and the database's state.
  std::string message_server_arguments_;
  std::filesystem::path program_folder_;
  std::unique_ptr<platform::SignalWatcher> signals_;
  std::unique_ptr<platform::WindowEndpoint> window_;
  std::unique_ptr<IsamStore> isam_;
  std::unique_ptr<TPacket> packet_;
  std::unique_ptr<DbServer> server_;
};

}  // namespace qmx
