/*
 * Keeps the table of what each window state enables and shows, and translates states and command
 * words by position. Both arrays are indexed by enum value, so a new WindowState or Command needs
 * its entry at the same place.
 */
#include "msgserver/control/window_state.h"

#include <array>

#include "common/field_list.h"
#include "msgserver/server_texts.h"

namespace qmx::sv {
namespace {

constexpr bool on = true;
constexpr bool off = false;

// In the order of WindowState.
constexpr std::array<WindowStateRow, 6> kRows = {{
    // name        buttons            menus                  open/hide/close  lb_state        lb_cnt
    {"", off, off, off, off, off, off, off, off, "", true},
    {"Start", off, on, on, off, on, on, off, on, kLabelRunning, false},
    {"UpdateUse", off, on, on, off, on, on, on, on, kLabelRunning, false},
    {"Stop", on, off, on, on, off, on, off, on, kLabelStopped, true},
    {"Update", off, off, off, off, off, off, off, on, kLabelUpdating, true},
    {"Close", off, off, off, off, off, off, off, off, kLabelClosing, true},
}};

// In the order of Command: "restart" at index 2 becomes kRestart. Swapped words would still
// compile and run the wrong command.
constexpr std::array<std::string_view, 5> kCommandWords = {"start", "stop", "restart", "update",
                                                           "close"};

}  // namespace

const WindowStateRow& RowOf(WindowState state) {
  // The index is not checked, so `state` must be one of the six enumerators.
  return kRows[static_cast<size_t>(state)];
}

std::string_view NameOf(WindowState state) {
  // The busy row's name is empty, so the status text needs this word instead.
  return state == WindowState::kBusy ? "busy" : RowOf(state).name;
}

std::optional<Command> CommandNamed(std::string_view word) {
  for (size_t i = 0; i < kCommandWords.size(); ++i) {
    if (EqualsIgnoreAsciiCase(word, kCommandWords[i])) return static_cast<Command>(i);
  }
  return std::nullopt;
}

}  // namespace qmx::sv
