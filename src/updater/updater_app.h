// The updater program (UpSvQMX): its arguments and single instance, the parts
// it is made of, the main thread's loop and the end. Its front end is the
// window or the terminal; without a window nobody presses a button, so after
// every report the servers are run, as pressing "서버실행" would.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "net/main_thread.h"
#include "platform/instance_lock.h"
#include "platform/signals.h"
#include "release/maker_site.h"
#include "release/update_source.h"
#include "updater/server_programs.h"
#include "updater/updater_control.h"
#include "updater/updater_front_end.h"
#include "updater/updater_options.h"

namespace qmx::up {

class UpSvQmxApp {
 public:
  explicit UpSvQmxApp(std::unique_ptr<UpdaterFrontEnd> front_end);
  ~UpSvQmxApp();
  UpSvQmxApp(const UpSvQmxApp&) = delete;
  UpSvQmxApp& operator=(const UpSvQmxApp&) = delete;

  // The whole life of the program on the calling (main) thread; `args`
  // without the program name. The exit code: 0 done, 1 a failure or an
  // interruption, 2 a malformed command line.
  int Run(const std::vector<std::string>& args);

 private:
  void Build(const UpdaterOptions& options);
  void Begin(const UpdaterOptions& options);
  void Shutdown();

  std::shared_ptr<MainThread> main_thread_;
  // Shutdown ends it right after the control that draws on it.
  std::unique_ptr<UpdaterFrontEnd> front_end_;
  std::unique_ptr<platform::InstanceLock> lock_;
  std::unique_ptr<platform::SignalWatcher> signals_;
  std::unique_ptr<MakerSite> site_;
  std::unique_ptr<UpdateSource> source_;
  std::unique_ptr<PlatformServerPrograms> servers_;
  std::unique_ptr<UpdaterControl> control_;
  bool interrupted_ = false;
};

}  // namespace qmx::up
