/*
 * Works out which commands a model allows. EnabledIn takes the row of the window state and adds
 * the model's overrides, and IsOffered answers from that same result. WithWindowState moves a
 * model on to its next state.
 */
#include "msgserver/control/enabled_controls.h"

#include "common/codepage.h"

namespace qmx::sv {

EnabledControls EnabledIn(const ControlModel& model) {
  const WindowStateRow& row = RowOf(model.window_state);
  // Both menus start as copies of this set, so that each override below can change one menu
  // without the other.
  const CommandSet menu{.start = row.menu_start,
                        .stop = row.menu_stop,
                        .restart = row.menu_reboot,
                        .update = row.menu_update};
  EnabledControls enabled{
      .buttons = {.start = row.button_start, .stop = row.button_stop, .restart = row.button_reboot},
      .file_menu = menu,
      .tray_menu = menu,
      .show_hide_close = row.show_hide_close};
  if (model.file_stop_restart_forced) {
    enabled.file_menu.stop = true;
    enabled.file_menu.restart = true;
  }
  if (model.tray_update_forced) enabled.tray_menu.update = true;
  return enabled;
}

// Works on its own copy, so the caller can still compare the old model with the new. The count
// label survives unless the state's row clears it.
ControlModel WithWindowState(ControlModel model, WindowState state) {
  const WindowStateRow& row = RowOf(state);
  model.window_state = state;
  model.file_stop_restart_forced = false;
  model.tray_update_forced = false;
  model.state_label = Ko(row.state_label);
  if (row.clears_count_label) model.count_label.clear();
  return model;
}

bool IsOffered(const ControlModel& model, Command command) {
  const EnabledControls enabled = EnabledIn(model);
  // One enabled place is enough: with only tray_update_forced set, kUpdate is offered although the
  // File menu's entry is off.
  auto in_any = [&enabled](bool CommandSet::*flag) {
    return enabled.buttons.*flag || enabled.file_menu.*flag || enabled.tray_menu.*flag;
  };
  switch (command) {
    case Command::kStart:
      return in_any(&CommandSet::start);
    case Command::kStop:
      return in_any(&CommandSet::stop);
    case Command::kRestart:
      return in_any(&CommandSet::restart);
    case Command::kUpdate:
      return in_any(&CommandSet::update);
    case Command::kClose:
      return enabled.show_hide_close;
  }
  return false;
}

}  // namespace qmx::sv
