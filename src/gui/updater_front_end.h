// UpSvQMX with its window: the QApplication, the updater's window and the
// message boxes. The control's model changes on the core's thread and is
// drawn on the window's; presses go back as tasks of the core's queue.
#pragma once

#include <QPointer>
#include <memory>
#include <optional>
#include <string>

#include "gui/gui_session.h"
#include "gui/updater_window.h"
#include "updater/updater_control.h"
#include "updater/updater_front_end.h"

namespace qmx::gui {

class UpdaterWindowFrontEnd : public up::UpdaterFrontEnd {
 public:
  // `argc` and `argv` must outlive the front end (Qt keeps them).
  UpdaterWindowFrontEnd(int& argc, char** argv);
  UpdaterWindowFrontEnd(const UpdaterWindowFrontEnd&) = delete;
  UpdaterWindowFrontEnd& operator=(const UpdaterWindowFrontEnd&) = delete;

  // Reads the settings for the maker's page; throws as LoadServerSettings.
  void Open() override;
  up::UpdaterView& View() override { return view_; }
  void Attach(up::UpdaterControl& control, std::shared_ptr<MainThread> main_thread) override;
  void Run(MainThread& main_thread) override;
  void ShowLastNotice(const std::string& title, const std::string& text) override;
  bool WaitsForButtons() const override { return true; }

  // Window's thread; null before Open.
  UpdaterWindow* Window() { return window_.get(); }

 private:
  // Called on the core's thread; draws on the window's, as long as the
  // window is there.
  class PostingView : public up::UpdaterView {
   public:
    void Show(const up::UpdaterModel& before, const up::UpdaterModel& now) override;
    void Report(const std::string& text) override;

    QPointer<UpdaterWindow> window;  // set by Open, before the core's thread starts
  };

  int& argc_;
  char** argv_;
  PostingView view_;
  // Before the window, so that it goes after it.
  std::optional<GuiSession> session_;
  std::unique_ptr<UpdaterWindow> window_;
};

}  // namespace qmx::gui
