// What a window state means for the control window: which commands are
// enabled (the state's row of the table, with the two overrides that outlast
// a state until the next one: "Complete" from the updater, a needed update
// found by the twice-daily check) and which labels it shows. The window
// draws these flags and the commands obey the same ones, so a command is
// accepted exactly where its control can be pressed.
#pragma once

#include "msgserver/control/control_view.h"
#include "msgserver/control/window_state.h"

namespace qmx::sv {

struct CommandSet {
  bool start = false, stop = false, restart = false, update = false;

  bool operator==(const CommandSet&) const = default;
};

struct EnabledControls {
  CommandSet buttons;            // bt_Start, bt_Stop, bt_Reboot (no update button)
  CommandSet file_menu;          // mn_Start, mn_Stop, mn_Reboot, mn_Update
  CommandSet tray_menu;          // pm_Start, pm_Stop, pm_Reboot, pm_Update
  bool show_hide_close = false;  // pm_Show, mn_Hide, mn_Close, pm_Close

  bool operator==(const EnabledControls&) const = default;
};

EnabledControls EnabledIn(const ControlModel& model);

// `model` in the window state `state`: its name sets the labels, and the
// overrides end.
ControlModel WithWindowState(ControlModel model, WindowState state);

// Whether some control of `command` is enabled in `model`.
bool IsOffered(const ControlModel& model, Command command);

}  // namespace qmx::sv
