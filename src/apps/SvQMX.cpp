// The message server and control program: started by DsQMX as
// "SvQMX ShowSv <DsQMX's handle> <DbState>"; ends on the close command,
// "Close" from another program, SIGTERM or SIGINT. With a display it shows
// its control window and tray icon, without one it runs headless.
#include <memory>
#include <string>
#include <vector>

#include "gui/control/control_window_front_end.h"
#include "gui/gui_thread.h"
#include "msgserver/control/sv_app.h"
#include "platform/program_path.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::unique_ptr<qmx::sv::ControlFrontEnd> front_end;
  if (qmx::gui::WindowsWanted()) {
    front_end = std::make_unique<qmx::gui::ControlWindowFrontEnd>(
        argc, argv, qmx::platform::ExecutableFolder().parent_path() / "Data" / "trans_comp.wav");
  } else {
    front_end = std::make_unique<qmx::sv::HeadlessControlFrontEnd>();
  }
  qmx::sv::SvQmxApp app(std::move(front_end));
  return app.Run(args);
}
