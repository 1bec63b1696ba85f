// UpSvQMX's window (TfmMain): the maker's page above, and below it the
// current step, the two progress bars and the buttons "서버실행" and
// "파일검사". It draws an UpdaterModel and hands every press to whoever
// attached actions; which button is enabled comes from the model alone.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRect>
#include <QSize>
#include <QTextBrowser>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "common/server_settings.h"
#include "updater/updater_view.h"

namespace qmx::gui {

// The window's controls in its client area (661 by 430); the panel's
// controls in the panel.
namespace updater_layout {
inline constexpr QSize kClientArea{661, 430};
inline constexpr QRect kPage{0, 0, 661, 350};
inline constexpr QRect kPanel{0, 350, 661, 80};
inline constexpr QRect kCurrentCaption{10, 6, 75, 18};
inline constexpr QRect kStatusLabel{85, 6, 415, 18};
inline constexpr QRect kDownloadCaption{10, 30, 80, 18};
inline constexpr QRect kCurrentBar{95, 30, 405, 18};
inline constexpr QRect kTotalCaption{10, 54, 80, 18};
inline constexpr QRect kTotalBar{95, 54, 405, 18};
inline constexpr QRect kRunButton{515, 8, 136, 30};
inline constexpr QRect kCheckButton{515, 42, 136, 30};
}  // namespace updater_layout

// What a QProgressBar (int) can hold of a bar of bytes: the bytes
// themselves while they fit, else permille. A bar without a size is empty;
// a maximum of 0 would turn Qt's bar into a busy indicator.
struct BarRange {
  int value = 0;
  int maximum = 0;

  bool operator==(const BarRange&) const = default;
};
BarRange ScaledBar(const up::ProgressBar& bar);

// Fetches the maker's page, blocking; nothing when it failed.
using PageFetch = std::function<std::optional<std::string>()>;
// A fetch of the setting BrowserPage from MakerSite; empty (no fetch) when
// either is not set.
PageFetch MakerPageFetch(const ServerSettings& settings);

// The page as the site sent it: UTF-8 where it is valid, else code page 949.
QString PageText(const std::string& body);

// The page view shows what the site sent and nothing more: it follows no
// link and loads no image or style sheet, so a page cannot make the updater
// read a file of this computer.
class PageView : public QTextBrowser {
 public:
  explicit PageView(QWidget* parent);
  QVariant loadResource(int type, const QUrl& name) override;
};

class UpdaterWindow : public QWidget {
 public:
  struct Actions {
    std::function<void()> check;      // bt_Sch
    std::function<void()> run;        // bt_Excute
    std::function<void()> close_box;  // the updater ends
  };

  UpdaterWindow();
  // Waits for a page still being fetched (bounded by the fetch's limits).
  ~UpdaterWindow() override;
  UpdaterWindow(const UpdaterWindow&) = delete;
  UpdaterWindow& operator=(const UpdaterWindow&) = delete;

  // Window's thread; until then the buttons and the close box do nothing
  // but what Qt does.
  void SetActions(Actions actions);

  // Every label, bar and button at once.
  void Apply(const up::UpdaterModel& model);

  // Once: runs `fetch` on a thread of its own and shows its answer when it
  // arrives; without a fetch, or when it fails, a short line instead.
  void LoadPage(PageFetch fetch);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* BuildPanel();
  void ShowPage(const std::optional<QString>& html);

  Actions actions_;
  PageView* page_ = nullptr;
  QLabel* status_label_ = nullptr;
  QProgressBar* current_bar_ = nullptr;
  QProgressBar* total_bar_ = nullptr;
  QPushButton* run_button_ = nullptr;
  QPushButton* check_button_ = nullptr;
  std::thread page_fetch_;
};

}  // namespace qmx::gui
