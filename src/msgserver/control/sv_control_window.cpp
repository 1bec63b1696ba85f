// The commands that concern only the window: showing and hiding it, its
// close box, and the update notice's two buttons.
#include "msgserver/control/enabled_controls.h"
#include "msgserver/control/sv_control.h"

namespace qmx::sv {

bool SvControl::ShowWindow() {
  if (!EnabledIn(model_).show_hide_close) return false;
  Update([](ControlModel& model) { model.window_visible = true; });
  return true;
}

bool SvControl::HideWindow() {
  if (!EnabledIn(model_).show_hide_close) return false;
  Update([](ControlModel& model) { model.window_visible = false; });
  return true;
}

void SvControl::CloseBox() {
  Update([](ControlModel& model) { model.window_visible = false; });
}

void SvControl::UpdateFromNotice() {
  Run(Command::kUpdate);
  CloseUpdateNotice();
}

void SvControl::CloseUpdateNotice() {
  Update([](ControlModel& model) { model.update_notice_open = false; });
}

}  // namespace qmx::sv
