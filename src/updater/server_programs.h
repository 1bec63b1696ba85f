// The two server programs as the updater sees them: their windows (from the
// handles it was started with), the texts it sends them, and starting the
// database server, which starts the message server itself. An interface, so
// that the updater's steps can be checked against a recording stand-in.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/window_endpoint.h"

namespace qmx::up {

enum class Server { kMessage, kDatabase };  // SvQMX, DsQMX

inline constexpr std::string_view kTextClose = "Close";
inline constexpr std::string_view kTextComplete = "Complete";
// Asks a running database server to start the message server again.
inline constexpr std::string_view kTextStartMessageServer = "ExcuteSv";

class ServerPrograms {
 public:
  virtual ~ServerPrograms() = default;
  // Whether the server's window (as handed over at the start) is alive.
  virtual bool Alive(Server server) = 0;
  // A copy-data text to the server's window; nothing when it is not alive.
  virtual void Send(Server server, std::string_view text) = 0;
  // Starts DsQMX from the program folder, without arguments.
  virtual void StartDatabaseServer() = 0;
  // Whether a DsQMX of the program folder runs with its window alive: the
  // one just started has no handle of ours yet.
  virtual bool StartedDatabaseServerAlive() = 0;
};

// The real programs, through the platform's windows and processes. Safe to
// use from the worker thread.
class PlatformServerPrograms : public ServerPrograms {
 public:
  // A handle of 0 is never alive.
  PlatformServerPrograms(std::filesystem::path program_folder,
                         platform::WindowHandle message_server,
                         platform::WindowHandle database_server);

  bool Alive(Server server) override;
  void Send(Server server, std::string_view text) override;
  void StartDatabaseServer() override;
  bool StartedDatabaseServerAlive() override;

 private:
  platform::WindowHandle HandleOf(Server server) const;

  std::filesystem::path program_folder_;
  platform::WindowHandle message_server_;
  platform::WindowHandle database_server_;
};

}  // namespace qmx::up
