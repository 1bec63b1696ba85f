/*
 * Opens the updater's window and connects it with the control. Open makes the session and then the
 * window; Attach needs that window, gives it its actions and draws the first model. Later models
 * come through view_, and presses run as tasks of the core's queue.
 */
#include "gui/updater/updater_front_end.h"

#include <utility>

#include "common/codepage.h"
#include "common/server_settings.h"
#include "updater/updater_texts.h"

namespace qmx::gui {

UpdaterWindowFrontEnd::UpdaterWindowFrontEnd(int& argc, char** argv) : argc_(argc), argv_(argv) {}

void UpdaterWindowFrontEnd::Open() {
  session_.emplace(argc_, argv_);
  window_ = std::make_unique<UpdaterWindow>();
  window_->show();
  // The window is already up when reading the settings throws.
  window_->LoadPage(MakerPageFetch(LoadServerSettings()));
}

// The close box ends the updater as a signal does: a running job stops
// after its current file.
void UpdaterWindowFrontEnd::Attach(up::UpdaterControl& control,
                                   std::shared_ptr<MainThread> main_thread) {
  // The shared pointer keeps the queue alive as long as the actions; the control is held by
  // reference and must outlive them.
  const auto send = [main_thread](std::function<void()> task) {
    main_thread->Post(std::move(task));
  };
  window_->SetActions(UpdaterWindow::Actions{
      .check = [send, &control] { send([&control] { control.PressCheck(); }); },
      .run = [send, &control] { send([&control] { control.PressRunServers(); }); },
      .close_box =
          [send, &control, main_thread] {
            send([&control, main_thread] {
              // One task does both, so the control is told to stop before the queue quits.
              control.Stop();
              main_thread->Quit();
            });
          }});
  window_->Apply(control.Model());
}

void UpdaterWindowFrontEnd::Run(MainThread& main_thread) {
  GuiSession::Run(main_thread);
}

void UpdaterWindowFrontEnd::ShowLastNotice(const std::string& title, const std::string& text) {
  GuiSession::ShowLastNotice(title, text);
}

void UpdaterWindowFrontEnd::PostingView::Report(const std::string& text) {
  // While the session lives, the installed port is MessageBoxNotice, which posts to the window's
  // thread, so the core's thread may call this.
  ShowNotice(Ko(up::kProgramTitle), text);
}

}  // namespace qmx::gui
