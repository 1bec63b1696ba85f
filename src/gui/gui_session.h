// The Qt side of a windowed program while it lives: the application (unless
// one exists already, as in the tests), message boxes as the notice port,
// and at its end the last boxes kept a while for the person to read (and
// written to the terminal), no box left behind and the previous notice port
// back, so that notices of the program's last moments still reach the
// terminal.
// Windows must go before it.
#pragma once

#include <QApplication>
#include <memory>
#include <string>

#include "common/notice.h"
#include "net/main_thread.h"

namespace qmx::gui {

class GuiSession {
 public:
  // `argc` and `argv` must outlive the session (Qt keeps them).
  GuiSession(int& argc, char** argv);
  ~GuiSession();
  GuiSession(const GuiSession&) = delete;
  GuiSession& operator=(const GuiSession&) = delete;

  // The front ends' Run and ShowLastNotice.
  static void Run(MainThread& main_thread);
  static void ShowLastNotice(const std::string& title, const std::string& text);

 private:
  std::unique_ptr<QApplication> application_;
  std::shared_ptr<Notice> previous_notice_;
};

}  // namespace qmx::gui
