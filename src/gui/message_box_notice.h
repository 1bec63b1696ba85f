// Notices as message boxes. They do not block whoever shows them: each box
// opens on the window's thread and goes when its OK is pressed, while the
// servers go on serving. Only the last notice before the program ends waits.
// Clients can raise notices (a warning that a server setting was not
// saved), so their number on the screen is bounded: a notice already open
// is not opened twice, and beyond kMaxOpenBoxes open boxes a notice becomes
// a line on standard error, as without a window.
#pragma once

#include <QtGlobal>
#include <chrono>
#include <string>

#include "common/notice.h"

namespace qmx::gui {

class MessageBoxNotice : public Notice {
 public:
  static constexpr qsizetype kMaxOpenBoxes = 20;

  void Show(const std::string& title, const std::string& text, NoticeIcon icon) override;
};

// The last notice before the program ends, on the window's thread: a box
// that returns once its OK is pressed, or a notice of the installed port
// while no application exists (it could not be made).
void ShowLastMessageBox(const std::string& title, const std::string& text);

// The boxes still open when the program ends (a failed restart's, the
// updater's last words): each is written to standard error too, and they
// stay until they are answered or `limit` has passed.
void AwaitOpenMessageBoxes(std::chrono::milliseconds limit);

// The boxes nobody closed, before the application that made them goes.
void DeleteOpenMessageBoxes();

}  // namespace qmx::gui
