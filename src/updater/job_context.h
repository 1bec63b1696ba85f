// What a job of the updater (the installation, the file check, running the
// servers) gets on its worker thread: the server programs, how long to wait
// for them, ways to change what the window shows and to tell the
// administrator something, and the request to stop.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

#include "common/codepage.h"
#include "common/notice.h"
#include "updater/server_programs.h"
#include "updater/updater_texts.h"
#include "updater/updater_view.h"

namespace qmx::up {

struct UpdaterTimings {
  // Between two looks at a server's window.
  std::chrono::milliseconds wait_step{500};
  // How long each server has to close before the installation gives up
  // (1000 looks).
  std::chrono::milliseconds close_limit{500 * 1000};
  // How long a database server started after an installation that replaced
  // a server program has to open its window before the old files are put
  // back.
  std::chrono::milliseconds start_limit{30 * 1000};
};

using ModelChange = std::function<void(UpdaterModel&)>;

struct JobContext {
  ServerPrograms& servers;
  UpdaterTimings timings;
  // Hands a change to the main thread, where the view is; changes arrive
  // in the order they were made.
  std::function<void(ModelChange)> change;
  // Set when the program is ending: a job stops after its current file.
  const std::atomic<bool>& stopping;

  void Label(std::string cp949_label) const {
    change([label = std::move(cp949_label)](UpdaterModel& model) { model.status_label = label; });
  }
  // A message box for the administrator; any thread may show one.
  void Notice(const std::string& cp949_text) const { ShowNotice(Ko(kProgramTitle), cp949_text); }
  bool Stopping() const { return stopping.load(); }
};

}  // namespace qmx::up
