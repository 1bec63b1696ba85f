/*
 * Fills the windows with models made up here and saves each as a PNG file. One Writer passes
 * through the three groups of pictures, so the returned names stand in the order of writing. The
 * windows get empty actions, as no control runs behind them. A failed save throws and ends the
 * run, leaving the files written so far. A QApplication must already exist.
 */
#include "gui/screens/screenshots.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPixmap>
#include <stdexcept>

#include "common/codepage.h"
#include "gui/control/control_window.h"
#include "gui/control/update_notice_window.h"
#include "gui/gui_texts.h"
#include "gui/updater/updater_window.h"
#include "msgserver/control/enabled_controls.h"
#include "msgserver/server_texts.h"
#include "updater/updater_texts.h"

namespace qmx::gui {
namespace {

// Satisfies the notice window's need for a sound without opening a sound device.
class Silence : public NoticeSound {
 public:
  void Play(const std::filesystem::path&) override {}
  void Stop() override {}
};

// Handles events for at least the given time, even when none are waiting, so that layout and
// painting can catch up before a picture is taken.
void Settle(int milliseconds = 100) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

class Writer {
 public:
  explicit Writer(std::filesystem::path folder) : folder_(std::move(folder)) {}

  void Write(QWidget& widget, const std::string& name) {
    Settle();
    const std::filesystem::path file = folder_ / (name + ".png");
    // grab() renders the widget itself, so another window lying over it does not show in the
    // picture.
    if (!widget.grab().save(QString::fromStdString(file.string()), "PNG")) {
      throw std::runtime_error("cannot write " + file.string());
    }
    // Reached only after a successful save, and kept without the folder.
    written_.push_back(file.filename().string());
  }

  std::vector<std::string> Written() const { return written_; }

 private:
  std::filesystem::path folder_;
  std::vector<std::string> written_;
};

// With 2 clients the label reads as the number 2 between its two fixed texts; with 0 the model's
// own default label stays.
sv::ControlModel InState(sv::WindowState state, int clients) {
  sv::ControlModel model;
  if (clients > 0) {
    model.count_label = Ko(std::string(sv::kLabelCountBefore) + std::to_string(clients) +
                           std::string(sv::kLabelCountAfter));
  }
  model = sv::WithWindowState(model, state);
  // Set after the state, so that it holds whatever WithWindowState put there.
  model.progress_visible = false;
  return model;
}

void ControlWindows(Writer& writer) {
  ControlWindow window(
      {.run = [](sv::Command) {}, .show = [] {}, .hide = [] {}, .close_box = [] {}});
  sv::ControlModel starting;
  starting.process_label = Ko(sv::kLabelCheckingInternet);
  window.Apply(starting);
  writer.Write(window, "control-starting");
  for (sv::WindowState state :
       {sv::WindowState::kStart, sv::WindowState::kUpdateUse, sv::WindowState::kStop,
        sv::WindowState::kUpdate, sv::WindowState::kClose, sv::WindowState::kBusy}) {
    window.Apply(InState(state, 2));
    writer.Write(window, "control-" + FromUtf8(sv::NameOf(state)).toLower().toStdString());
  }
  // The loop above leaves the window in kBusy; the menus are pictured in kStart instead.
  window.Apply(InState(sv::WindowState::kStart, 2));
  for (QMenu* menu : {&window.FileMenu(), &window.TrayMenu()}) {
    // popup() returns at once, whereas exec() would wait for somebody to choose an entry.
    menu->popup(window.geometry().topRight());
    writer.Write(*menu, menu == &window.TrayMenu() ? "tray-menu" : "file-menu");
    menu->hide();
  }
}

void UpdateNotice(Writer& writer) {
  Silence silence;
  // The empty path is no regular file, so the window does not ask for a sound at all.
  UpdateNoticeWindow notice(silence, {}, {.update = [] {}, .close = [] {}});
  notice.show();
  writer.Write(notice, "update-notice");
}

up::UpdaterModel Downloading() {
  up::UpdaterModel model;
  model.status_label = Ko("SvQMX");
  // About 46 percent of the current amount and 54 percent of the total, so both are pictured
  // partway.
  model.current = {.position = 2'400'000, .max = 5'200'000};
  model.total = {.position = 7'900'000, .max = 14'600'000};
  model.run_caption = Ko(up::kCaptionUpdating);
  return model;
}

void Updater(Writer& writer) {
  UpdaterWindow window;
  // A fixed page instead of a fetched one keeps the picture independent of the network.
  window.LoadPage([] {
    return std::optional<std::string>(
        "<h2>Tarvo</h2><p>법률사무소 사건관리 서버 프로그램을 업데이트합니다.</p>"
        "<p>업데이트가 끝나면 <b>서버실행</b>을 눌러 주세요.</p>");
  });
  window.show();
  up::UpdaterModel waiting;
  waiting.status_label = Ko(up::kLabelInitial);
  waiting.run_caption = Ko(up::kCaptionRunServers);
  waiting.run_enabled = waiting.check_enabled = true;
  window.Apply(waiting);
  // Together with the 100 milliseconds in Write, the first updater picture gets 600 to settle.
  Settle(500);
  writer.Write(window, "updater-waiting");
  window.Apply(Downloading());
  writer.Write(window, "updater-downloading");
}

}  // namespace

std::vector<std::string> WriteScreenshots(const std::filesystem::path& folder) {
  Writer writer(folder);
  ControlWindows(writer);
  UpdateNotice(writer);
  Updater(writer);
  return writer.Written();
}

}  // namespace qmx::gui
