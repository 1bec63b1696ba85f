// The server updater: started by the message server as
// "UpSvQMX <SvQMX's handle> <DsQMX's handle> <hand-over file>", or by the
// administrator for a file check or a rollback (see --help); ends once the
// servers run again, on SIGTERM or SIGINT, or by the window's close box.
// With a display it opens its window and waits for "서버실행"; without one
// (or with QMX_HEADLESS=1 or --headless) it shows its progress on the
// terminal and runs the servers itself.
#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "gui/gui_thread.h"
#include "gui/updater/updater_front_end.h"
#include "platform/process.h"
#include "updater/updater_app.h"
#include "updater/updater_front_end.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // The front end exists before the options are read; "--headless" is one
  // of them all the same (the options accept and otherwise ignore it).
  const bool headless_asked = std::find(args.begin(), args.end(), "--headless") != args.end();
  std::unique_ptr<qmx::up::UpdaterFrontEnd> front_end;
  if (!headless_asked && qmx::gui::WindowsWanted()) {
    front_end = std::make_unique<qmx::gui::UpdaterWindowFrontEnd>(argc, argv);
  } else {
    front_end = std::make_unique<qmx::up::HeadlessUpdaterFrontEnd>(
        std::cout, qmx::platform::StandardOutputIsTerminal());
  }
  qmx::up::UpSvQmxApp app(std::move(front_end));
  return app.Run(args);
}
