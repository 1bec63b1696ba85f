// The message server program (SvQMX): its arguments and single instance,
// the parts it is made of, the main thread's loop and the end.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/server_settings.h"
#include "msgserver/control/control_front_end.h"
#include "msgserver/control/judg_data_request.h"
#include "msgserver/control/sv_control.h"
#include "msgserver/control/timed_messages.h"
#include "msgserver/dblink/dsqmx_link.h"
#include "msgserver/port/client_list.h"
#include "msgserver/port/login_binding.h"
#include "msgserver/port/message_port.h"
#include "msgserver/port/t_request.h"
#include "msgserver/port/user_directory.h"
#include "msgserver/server_state.h"
#include "net/main_thread.h"
#include "platform/instance_lock.h"
#include "platform/signals.h"
#include "platform/window_endpoint.h"
#include "release/maker_site.h"

namespace qmx::sv {

// "ShowSv", DsQMX's window handle and DbState; nothing for any other form.
struct StartArguments {
  platform::WindowHandle dsqmx_window = 0;
  std::string db_state;
};
std::optional<StartArguments> ParseStartArguments(const std::vector<std::string>& args);

class SvQmxApp {
 public:
  explicit SvQmxApp(std::unique_ptr<ControlFrontEnd> front_end);
  ~SvQmxApp();
  SvQmxApp(const SvQmxApp&) = delete;
  SvQmxApp& operator=(const SvQmxApp&) = delete;

  // The whole life of the program on the calling (main) thread; `args`
  // without the program name. The exit code.
  int Run(const std::vector<std::string>& args);

 private:
  void Build(const StartArguments& arguments);
  std::string OnFrame(uint32_t number, const std::string& text);
  std::string ControlCommand(const std::string& word);
  void SendJudgDataChange();
  void Tick();
  void ReleaseForSuccessor();
  void Shutdown();

  std::shared_ptr<MainThread> main_thread_;
  ServerSettings settings_;
  std::unique_ptr<platform::InstanceLock> lock_;
  std::unique_ptr<platform::SignalWatcher> signals_;
  std::unique_ptr<TdmMoudle> db_;
  ServerStateCell state_;
  TUserDataList directory_;
  std::unique_ptr<ClientList> clients_;
  std::unique_ptr<LoginBinding> binding_;
  std::shared_ptr<TRequest> requests_;
  std::unique_ptr<MessagePort> port_;
  std::unique_ptr<MakerSite> site_;
  std::unique_ptr<ControlFrontEnd> front_end_;
  std::unique_ptr<SvControl> control_;
  std::unique_ptr<TimedMessages> timed_;
  std::shared_ptr<JudgDataRequest> judg_request_;
  std::unique_ptr<SecondTimer> timer_;
  std::unique_ptr<platform::WindowEndpoint> window_;
};

}  // namespace qmx::sv
