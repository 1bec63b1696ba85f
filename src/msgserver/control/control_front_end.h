// Where the control program meets the person at the server. Headless it is
// a terminal: labels and notices are lines on stderr, and the main thread's
// tasks run on the program's own thread. The window (src/gui) draws the same
// model and hands its controls' commands to the control as tasks.
#pragma once

#include <memory>
#include <string>

#include "msgserver/control/control_view.h"
#include "net/main_thread.h"

namespace qmx::sv {

class SvControl;

class ControlFrontEnd {
 public:
  virtual ~ControlFrontEnd() = default;
  // Once the signal mask is set, before the program starts its threads.
  virtual void Open() {}
  virtual ControlView& View() = 0;
  // The control exists: from now on the controls may send it commands.
  virtual void Attach(SvControl& control, std::shared_ptr<MainThread> main_thread) = 0;
  // Runs the main thread's tasks until it quits.
  virtual void Run(MainThread& main_thread) = 0;
  // A message box after which the program ends; a window waits for its OK.
  virtual void ShowLastNotice(const std::string& title, const std::string& text) = 0;
};

class HeadlessControlFrontEnd : public ControlFrontEnd {
 public:
  ControlView& View() override { return view_; }
  void Attach(SvControl&, std::shared_ptr<MainThread>) override {}
  void Run(MainThread& main_thread) override { main_thread.Run(); }
  void ShowLastNotice(const std::string& title, const std::string& text) override;

 private:
  HeadlessControlView view_;
};

}  // namespace qmx::sv
