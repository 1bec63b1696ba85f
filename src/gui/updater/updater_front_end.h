// UpSvQMX with its window: the QApplication, the updater's window and the
// message boxes. The control's model changes on the core's thread and is
// drawn on the window's; presses go back as tasks of the core's queue.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "gui/gui_session.h"
#include "gui/latest_on_gui.h"
#include "gui/updater/updater_window.h"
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
    explicit PostingView(UpdaterWindowFrontEnd& owner)
        : drawing_([&owner](const up::UpdaterModel& model) {
            if (owner.window_) owner.window_->Apply(model);
          }) {}
    void Show(const up::UpdaterModel&, const up::UpdaterModel& now) override { drawing_.Post(now); }
    void Report(const std::string& text) override;

   private:
    LatestOnGui<up::UpdaterModel> drawing_;
  };

  int& argc_;
  char** argv_;
  PostingView view_{*this};
  // Before the window, so that it goes after it.
  std::optional<GuiSession> session_;
  std::unique_ptr<UpdaterWindow> window_;
};

}  // namespace qmx::gui
