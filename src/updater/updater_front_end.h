// Where the updater meets the person at the server. Headless it is a
// terminal: the progress is a line on stdout, reports are notices, and the
// main thread's tasks run on the program's own thread; nobody presses a
// button there. The window (src/gui) draws the same model and hands its
// buttons' presses to the control as tasks.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "net/main_thread.h"
#include "updater/updater_view.h"

namespace qmx::up {

class UpdaterControl;

class UpdaterFrontEnd {
 public:
  virtual ~UpdaterFrontEnd() = default;
  // Once the signal mask is set, before the program starts its threads.
  virtual void Open() {}
  virtual UpdaterView& View() = 0;
  // The control exists: from now on the buttons may send it commands.
  virtual void Attach(UpdaterControl& control, std::shared_ptr<MainThread> main_thread) = 0;
  // Runs the main thread's tasks until it quits.
  virtual void Run(MainThread& main_thread) = 0;
  // A message box after which the program ends; a window waits for its OK.
  // Title and text are code page 949.
  virtual void ShowLastNotice(const std::string& title, const std::string& text) = 0;
  // Whether someone is there to press "서버실행" once the updater settles;
  // otherwise the program runs the servers itself.
  virtual bool WaitsForButtons() const = 0;
};

class HeadlessUpdaterFrontEnd : public UpdaterFrontEnd {
 public:
  HeadlessUpdaterFrontEnd(std::ostream& out, bool terminal) : view_(out, terminal) {}

  UpdaterView& View() override { return view_; }
  void Attach(UpdaterControl&, std::shared_ptr<MainThread>) override {}
  void Run(MainThread& main_thread) override { main_thread.Run(); }
  void ShowLastNotice(const std::string& title, const std::string& text) override;
  bool WaitsForButtons() const override { return false; }

 private:
  HeadlessUpdaterView view_;
};

}  // namespace qmx::up
