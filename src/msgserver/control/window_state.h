// The window states of the control program: one name sets the enabled flag
// of every command and the state labels at once. The headless program and
// the window read the same table, so a command is offered, and accepted, in
// the same states everywhere.
#pragma once

#include <optional>
#include <string_view>

namespace qmx::sv {

enum class WindowState { kBusy, kStart, kUpdateUse, kStop, kUpdate, kClose };

// The commands of the buttons, the "파일" menu and the tray menu.
enum class Command { kStart, kStop, kRestart, kUpdate, kClose };

struct WindowStateRow {
  std::string_view name;  // empty for the busy state
  // Buttons bt_Start, bt_Stop, bt_Reboot.
  bool button_start, button_stop, button_reboot;
  // The File menu's and the tray menu's start, stop, restart and update
  // entries (the two menus agree in every state).
  bool menu_start, menu_stop, menu_reboot, menu_update;
  // "열기", "닫기" and both "종료".
  bool show_hide_close;
  std::string_view state_label;  // lb_state (UTF-8)
  bool clears_count_label;       // lb_cnt emptied; otherwise left unchanged
};

const WindowStateRow& RowOf(WindowState state);
std::string_view NameOf(WindowState state);  // "busy" for the busy state

std::optional<Command> CommandNamed(std::string_view word);  // "start", ... ASCII case ignored

}  // namespace qmx::sv
