// What the control window shows, kept by the control program and handed to
// a view after every change: the headless view prints the labels as notice
// lines, the window (later) draws them. No rule lives in a view.
#pragma once

#include <memory>
#include <string>

#include "msgserver/control/window_state.h"

namespace qmx::sv {

struct ControlModel {
  WindowState window_state = WindowState::kBusy;
  // Labels, code page 949.
  std::string state_label;       // lb_state
  std::string count_label;       // lb_cnt
  std::string process_label;     // lb_process
  bool progress_visible = true;  // the progress page lies over the status page
  // "Complete" from the updater enables the File menu's stop and restart
  // whatever the state, until the next state is applied.
  bool file_stop_restart_forced = false;
  // The twice-daily check found an update: the tray menu offers the update
  // command whatever the state, until the next state is applied.
  bool tray_update_forced = false;
  // The update notice window (TfmUpdateInfo) is open.
  bool update_notice_open = false;
  bool window_visible = true;
  bool may_close = false;

  bool operator==(const ControlModel&) const = default;
};

class ControlView {
 public:
  virtual ~ControlView() = default;
  // Main thread, after each change; `before` is what was shown until now.
  virtual void Show(const ControlModel& before, const ControlModel& now) = 0;
};

// Without a window: every label text that changes to a non-empty text is one
// notice line titled with the program's title; the update notice, when it
// opens, is one line with its caption.
class HeadlessControlView : public ControlView {
 public:
  void Show(const ControlModel& before, const ControlModel& now) override;
};

}  // namespace qmx::sv
