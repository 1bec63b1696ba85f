/*
 * Reaches the two servers through the window handles given at construction, and finds a newly
 * started database server by searching the process list instead, since its handle is not known
 * here. The handles never change, so Alive and Send keep referring to the original windows even
 * after a restart.
 */
#include "updater/server_programs.h"

#include <system_error>
#include <utility>

#include "common/shell_start.h"
#include "platform/process.h"

namespace qmx::up {
namespace {

constexpr std::string_view kDatabaseServerProgram = "DsQMX";

}  // namespace

PlatformServerPrograms::PlatformServerPrograms(std::filesystem::path program_folder,
                                               platform::WindowHandle message_server,
                                               platform::WindowHandle database_server)
    : program_folder_(std::move(program_folder)),
      message_server_(message_server),
      database_server_(database_server) {}

platform::WindowHandle PlatformServerPrograms::HandleOf(Server server) const {
  return server == Server::kMessage ? message_server_ : database_server_;
}

bool PlatformServerPrograms::Alive(Server server) {
  const platform::WindowHandle handle = HandleOf(server);
  // Zero stands for no window and is answered without asking the platform.
  return handle != 0 && platform::IsWindowAlive(handle);
}

void PlatformServerPrograms::Send(Server server, std::string_view text) {
  if (Alive(server)) platform::SendCopyData(HandleOf(server), text);
}

void PlatformServerPrograms::StartDatabaseServer() {
  ShellStart(kDatabaseServerProgram, program_folder_.string(), "");
}

bool PlatformServerPrograms::StartedDatabaseServerAlive() {
  // The system reports the executable's real path.
  std::error_code ignored;
  // Links in the folder's path are resolved to match that form; otherwise the comparison below
  // would miss a running server.
  const std::string program =
      std::filesystem::weakly_canonical(program_folder_ / kDatabaseServerProgram, ignored).string();
  for (const platform::ProcessEntry& process : platform::ListProcesses()) {
    // The process id serves as the window handle here.
    if (process.exe_path == program && platform::IsWindowAlive(process.pid)) return true;
  }
  return false;
}

}  // namespace qmx::up
