#include "gui/updater_front_end.h"

#include <utility>

#include "common/codepage.h"
#include "common/server_settings.h"
#include "gui/gui_thread.h"
#include "gui/message_box_notice.h"
#include "updater/updater_texts.h"

namespace qmx::gui {

UpdaterWindowFrontEnd::UpdaterWindowFrontEnd(int& argc, char** argv) : argc_(argc), argv_(argv) {}

// The window goes before the application; notices shown from now on (while
// the program ends) go where they went before the window opened. Message
// boxes nobody closed go with the application that made them.
UpdaterWindowFrontEnd::~UpdaterWindowFrontEnd() {
  if (notice_installed_) SetNotice(std::move(previous_notice_));
  window_.reset();
  if (!application_) return;
  DeleteOpenMessageBoxes();
  application_.reset();
}

void UpdaterWindowFrontEnd::Open() {
  if (QApplication::instance() == nullptr) {
    application_ = std::make_unique<QApplication>(argc_, argv_);
  }
  previous_notice_ = SetNotice(std::make_shared<MessageBoxNotice>());
  notice_installed_ = true;
  window_ = std::make_unique<UpdaterWindow>();
  view_.window = window_.get();
  window_->show();
  window_->LoadPage(MakerPageFetch(LoadServerSettings()));
}

// The close box ends the updater as a signal does: a running job stops
// after its current file.
void UpdaterWindowFrontEnd::Attach(up::UpdaterControl& control,
                                   std::shared_ptr<MainThread> main_thread) {
  const auto send = [main_thread](std::function<void()> task) {
    main_thread->Post(std::move(task));
  };
  window_->SetActions(UpdaterWindow::Actions{
      .check = [send, &control] { send([&control] { control.PressCheck(); }); },
      .run = [send, &control] { send([&control] { control.PressRunServers(); }); },
      .close_box =
          [send, &control, main_thread] {
            send([&control, main_thread] {
              control.Stop();
              main_thread->Quit();
            });
          }});
  window_->Apply(control.Model());
}

void UpdaterWindowFrontEnd::Run(MainThread& main_thread) {
  RunBesideEventLoop(main_thread);
}

void UpdaterWindowFrontEnd::ShowLastNotice(const std::string& title, const std::string& text) {
  ShowLastMessageBox(title, text);
}

void UpdaterWindowFrontEnd::PostingView::Show(const up::UpdaterModel&,
                                              const up::UpdaterModel& now) {
  PostToGui([window = window, now] {
    if (window) window->Apply(now);
  });
}

void UpdaterWindowFrontEnd::PostingView::Report(const std::string& text) {
  ShowNotice(Ko(up::kProgramTitle), text);
}

}  // namespace qmx::gui
