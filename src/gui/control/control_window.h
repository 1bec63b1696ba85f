// SvQMX's control window (TfmMain) and its tray icon: the status page with
// the three buttons and the two labels, the progress page over it, the
// "파일" menu and the tray menu. It draws a ControlModel and hands every
// press to the control; which control is enabled comes from EnabledIn, the
// same flags the commands obey.
#pragma once

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <functional>
#include <optional>

#include "msgserver/control/control_view.h"
#include "msgserver/control/enabled_controls.h"
#include "msgserver/control/window_state.h"

namespace qmx::gui {

// The status page's controls, in the client area (321 by 161): the
// screenshots and the test that clicks the real window use them too.
namespace control_layout {
inline constexpr QSize kClientArea{321, 161};
inline constexpr QRect kPicture{12, 12, 64, 64};
inline constexpr QRect kStartButton{196, 10, 113, 28};
inline constexpr QRect kStopButton{196, 44, 113, 28};
inline constexpr QRect kRebootButton{196, 78, 113, 28};
inline constexpr QRect kStateLabel{12, 114, 297, 20};
inline constexpr QRect kCountLabel{12, 136, 297, 20};
}  // namespace control_layout

class ControlWindow : public QMainWindow {
 public:
  struct Actions {
    std::function<void(sv::Command)> run;  // buttons, menus, tray
    std::function<void()> show;            // "열기"
    std::function<void()> hide;            // "닫기"
    std::function<void()> close_box;
  };

  explicit ControlWindow(Actions actions);

  // Every control, label and page at once.
  void Apply(const sv::ControlModel& model);

  QSystemTrayIcon& Tray() { return tray_; }
  QMenu& TrayMenu() { return tray_menu_; }
  QMenu& FileMenu() { return *file_menu_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  struct CommandControls {
    QAction* start;
    QAction* stop;
    QAction* restart;
    QAction* update;

    void Enable(const sv::CommandSet& enabled) const;
  };

  QWidget* BuildStatusPage();
  QWidget* BuildProgressPage();
  QPushButton* AddButton(QWidget* page, const char* name, const QRect& place,
                         std::string_view caption, sv::Command command);
  QAction* AddAction(QMenu& menu, const char* name, std::string_view caption,
                     std::function<void()> triggered);
  CommandControls AddCommandEntries(QMenu& menu, const char* prefix);
  void BuildMenus();
  void ShowOrHide(bool visible);

  Actions actions_;
  QPushButton* bt_start_ = nullptr;
  QPushButton* bt_stop_ = nullptr;
  QPushButton* bt_reboot_ = nullptr;
  QLabel* lb_state_ = nullptr;
  QLabel* lb_cnt_ = nullptr;
  QLabel* lb_process_ = nullptr;
  QWidget* progress_page_ = nullptr;
  QMenu* file_menu_ = nullptr;
  CommandControls file_commands_{};
  QAction* mn_hide_ = nullptr;
  QAction* mn_close_ = nullptr;
  QMenu tray_menu_;
  CommandControls tray_commands_{};
  QAction* pm_show_ = nullptr;
  QAction* pm_close_ = nullptr;
  QSystemTrayIcon tray_;
  std::optional<bool> drawn_visible_;
};

}  // namespace qmx::gui
