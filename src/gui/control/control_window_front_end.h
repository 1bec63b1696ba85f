// SvQMX with its window: the QApplication, the control window with its tray
// icon, the update notice and the message boxes. The control's model
// changes on the core's thread and is drawn on the window's; presses go
// back as tasks of the core's queue.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "gui/control/control_window.h"
#include "gui/control/update_notice_window.h"
#include "gui/gui_session.h"
#include "gui/latest_on_gui.h"
#include "gui/notice_sound.h"
#include "msgserver/control/control_front_end.h"
#include "msgserver/control/sv_control.h"

namespace qmx::gui {

class ControlWindowFrontEnd : public sv::ControlFrontEnd {
 public:
  // `argc` and `argv` must outlive the front end (Qt keeps them). Without
  // a `sound`, the speakers play the notice's sound.
  ControlWindowFrontEnd(int& argc, char** argv, std::filesystem::path notice_wave_file,
                        std::unique_ptr<NoticeSound> sound = nullptr);

  void Open() override;
  sv::ControlView& View() override { return view_; }
  void Attach(sv::SvControl& control, std::shared_ptr<MainThread> main_thread) override;
  void Run(MainThread& main_thread) override;
  void ShowLastNotice(const std::string& title, const std::string& text) override;

  // Window's thread; null before Open.
  ControlWindow* Window() { return window_.get(); }
  UpdateNoticeWindow* UpdateNotice() { return notice_.get(); }

 private:
  // Called on the core's thread; draws on the window's.
  class PostingView : public sv::ControlView {
   public:
    explicit PostingView(ControlWindowFrontEnd& owner)
        : drawing_([&owner](const sv::ControlModel& model) { owner.Draw(model); }) {}
    void Show(const sv::ControlModel&, const sv::ControlModel& now) override { drawing_.Post(now); }

   private:
    LatestOnGui<sv::ControlModel> drawing_;
  };

  void Draw(const sv::ControlModel& model);
  // Posts `command` to the control as a task of the core's queue.
  void Send(std::function<void(sv::SvControl&)> command);

  int& argc_;
  char** argv_;
  std::filesystem::path notice_wave_file_;
  std::unique_ptr<NoticeSound> sound_;
  PostingView view_{*this};
  // Before the windows, so that it goes after them; the notice window
  // goes before the sound it plays.
  std::optional<GuiSession> session_;
  std::unique_ptr<ControlWindow> window_;
  std::unique_ptr<UpdateNoticeWindow> notice_;
  sv::SvControl* control_ = nullptr;
  std::shared_ptr<MainThread> main_thread_;
};

}  // namespace qmx::gui
