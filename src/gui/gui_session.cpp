#include "gui/gui_session.h"

#include "gui/gui_thread.h"
#include "gui/message_box_notice.h"

namespace qmx::gui {
namespace {

// Long enough to read a box and answer it; short enough that an unattended
// server's end is not held up for long.
constexpr std::chrono::seconds kLastBoxesWait{30};

}  // namespace

GuiSession::GuiSession(int& argc, char** argv) {
  if (QApplication::instance() == nullptr) {
    application_ = std::make_unique<QApplication>(argc, argv);
  }
  previous_notice_ = SetNotice(std::make_shared<MessageBoxNotice>());
}

GuiSession::~GuiSession() {
  SetNotice(std::move(previous_notice_));
  if (!application_) return;
  AwaitOpenMessageBoxes(kLastBoxesWait);
  DeleteOpenMessageBoxes();
  application_.reset();
}

void GuiSession::Run(MainThread& main_thread) {
  RunBesideEventLoop(main_thread);
}

void GuiSession::ShowLastNotice(const std::string& title, const std::string& text) {
  ShowLastMessageBox(title, text);
}

}  // namespace qmx::gui
