/*
 * Opens the window side of the program and ties it to the control. A model change travels from the
 * core's thread through view_ into Draw on the window's thread; a press travels back through Send
 * into the core's queue. Draw uses window_ unchecked, so Open must come before Attach and before a
 * posted model is drawn.
 */
#include "gui/control/control_window_front_end.h"

namespace qmx::gui {

ControlWindowFrontEnd::ControlWindowFrontEnd(int& argc, char** argv,
                                             std::filesystem::path notice_wave_file,
                                             std::unique_ptr<NoticeSound> sound)
    : argc_(argc),
      argv_(argv),
      notice_wave_file_(std::move(notice_wave_file)),
      sound_(std::move(sound)) {}

void ControlWindowFrontEnd::Open() {
  // Qt allows no widget before its QApplication, so the session is made ahead of the window.
  session_.emplace(argc_, argv_);
  if (!sound_) sound_ = std::make_unique<SpeakerNoticeSound>();
  window_ = std::make_unique<ControlWindow>(ControlWindow::Actions{
      .run = [this](sv::Command command) { Send([command](sv::SvControl& c) { c.Run(command); }); },
      .show = [this] { Send([](sv::SvControl& c) { c.ShowWindow(); }); },
      .hide = [this] { Send([](sv::SvControl& c) { c.HideWindow(); }); },
      .close_box = [this] { Send([](sv::SvControl& c) { c.CloseBox(); }); }});
}

void ControlWindowFrontEnd::Attach(sv::SvControl& control,
                                   std::shared_ptr<MainThread> main_thread) {
  control_ = &control;
  main_thread_ = std::move(main_thread);
  Draw(control.Model());
}

void ControlWindowFrontEnd::Send(std::function<void(sv::SvControl&)> command) {
  // Before Attach there is no control to receive a press, so it is dropped.
  if (control_ == nullptr) return;
  main_thread_->Post([control = control_, command = std::move(command)] { command(*control); });
}

void ControlWindowFrontEnd::Draw(const sv::ControlModel& model) {
  window_->Apply(model);
  // notice_ remembers that the notice is up: when two models in a row carry the flag, the second
  // makes no new window and does not restart the sound.
  if (model.update_notice_open && !notice_) {
    notice_ = std::make_unique<UpdateNoticeWindow>(
        *sound_, notice_wave_file_,
        UpdateNoticeWindow::Actions{
            .update = [this] { Send([](sv::SvControl& c) { c.UpdateFromNotice(); }); },
            .close = [this] { Send([](sv::SvControl& c) { c.CloseUpdateNotice(); }); }});
    notice_->show();
  } else if (!model.update_notice_open && notice_) {
    // Destroying the notice window does not stop its sound, so that is done here first.
    sound_->Stop();
    notice_.reset();
  }
}

void ControlWindowFrontEnd::Run(MainThread& main_thread) {
  GuiSession::Run(main_thread);
}

void ControlWindowFrontEnd::ShowLastNotice(const std::string& title, const std::string& text) {
  GuiSession::ShowLastNotice(title, text);
}

}  // namespace qmx::gui
