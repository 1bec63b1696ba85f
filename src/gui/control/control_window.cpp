/*
 * Builds the control window, its menus and the tray icon, and keeps them in step with a model.
 * Presses travel outwards through the callbacks in actions_, and changes come back through Apply,
 * which redraws everything from the model it is given; no handler here changes a control directly.
 * The constructor creates every widget and menu entry before its first Apply, because Apply uses
 * their pointers unchecked. drawn_visible_ remembers the last visibility drawn, so that the window
 * is shown or hidden only when the model's value changes.
 */
#include "gui/control/control_window.h"

#include <QCloseEvent>
#include <QMenuBar>

#include "gui/gui_texts.h"
#include "gui/program_icon.h"
#include "gui/window_placement.h"
#include "msgserver/control/enabled_controls.h"
#include "msgserver/server_texts.h"

namespace qmx::gui {
namespace {

QLabel* AddLabel(QWidget* page, const char* name, const QRect& place, const char* colour) {
  auto* label = new QLabel(page);
  label->setObjectName(name);
  label->setGeometry(place);
  label->setStyleSheet(QString("color: %1; font-weight: bold;").arg(colour));
  return label;
}

}  // namespace

ControlWindow::ControlWindow(Actions actions) : actions_(std::move(actions)) {
  // A fixed window with only the close box.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint);
  setWindowTitle(FromUtf8(sv::kProgramTitle));
  setWindowIcon(ProgramIcon());
  // Both pages are children of this one widget and cover the same area. The progress page is added
  // last, which puts it above the status page in Qt's stacking order.
  auto* client = new QWidget(this);
  client->setFixedSize(control_layout::kClientArea);
  BuildStatusPage()->setParent(client);
  BuildProgressPage()->setParent(client);
  setCentralWidget(client);
  BuildMenus();
  tray_.setIcon(ProgramIcon());
  tray_.setToolTip(FromUtf8(sv::kProgramTitle));
  // The tray icon does not take ownership of the menu. Both are members, and tray_menu_ is
  // declared before tray_, so the icon is destroyed first.
  tray_.setContextMenu(&tray_menu_);
  tray_.show();
  // Has to follow BuildMenus and setCentralWidget, as the size hint includes the menu bar and the
  // fixed client area.
  setFixedSize(sizeHint());
  CentreOnScreen(*this);
  // drawn_visible_ is still empty here, so this first call also shows or hides the window
  // according to the default model.
  Apply(sv::ControlModel{});
}

void ControlWindow::CommandControls::Enable(const sv::CommandSet& enabled) const {
  start->setEnabled(enabled.start);
  stop->setEnabled(enabled.stop);
  restart->setEnabled(enabled.restart);
  update->setEnabled(enabled.update);
}

// The page is returned without a parent; the constructor puts it into the client widget, which
// then owns it and its children.
QWidget* ControlWindow::BuildStatusPage() {
  auto* page = new QWidget;
  page->setObjectName("Panel2");
  page->setGeometry(QRect(QPoint(0, 0), control_layout::kClientArea));
  auto* picture = new QLabel(page);
  picture->setGeometry(control_layout::kPicture);
  picture->setPixmap(ProgramPicture(control_layout::kPicture.width()));
  bt_start_ = AddButton(page, "bt_Start", control_layout::kStartButton, sv::kCaptionStart,
                        sv::Command::kStart);
  bt_stop_ =
      AddButton(page, "bt_Stop", control_layout::kStopButton, sv::kCaptionStop, sv::Command::kStop);
  bt_reboot_ = AddButton(page, "bt_Reboot", control_layout::kRebootButton, sv::kCaptionRestart,
                         sv::Command::kRestart);
  lb_state_ = AddLabel(page, "lb_state", control_layout::kStateLabel, "red");
  lb_cnt_ = AddLabel(page, "lb_cnt", control_layout::kCountLabel, "blue");
  return page;
}

// Lies over the status page while it is visible.
QWidget* ControlWindow::BuildProgressPage() {
  progress_page_ = new QWidget;
  progress_page_->setObjectName("Panel1");
  progress_page_->setGeometry(QRect(QPoint(0, 0), control_layout::kClientArea));
  // A child widget does not paint its own background by default, so without this the status page
  // would show through.
  progress_page_->setAutoFillBackground(true);
  lb_process_ = AddLabel(progress_page_, "lb_process", progress_page_->rect(), "blue");
  lb_process_->setAlignment(Qt::AlignCenter);
  return progress_page_;
}

QPushButton* ControlWindow::AddButton(QWidget* page, const char* name, const QRect& place,
                                      std::string_view caption, sv::Command command) {
  auto* button = new QPushButton(FromUtf8(caption), page);
  button->setObjectName(name);
  button->setGeometry(place);
  // The command is captured by value because the handler outlives this call. A disabled button
  // emits no click, so the state set in Apply is what holds presses back.
  connect(button, &QPushButton::clicked, this, [this, command] { actions_.run(command); });
  return button;
}

QAction* ControlWindow::AddAction(QMenu& menu, const char* name, std::string_view caption,
                                  std::function<void()> triggered) {
  // Owned by the window, so that one search finds the menus' and the
  // tray's entries alike.
  auto* action = new QAction(FromUtf8(caption), this);
  action->setObjectName(name);
  connect(action, &QAction::triggered, this, std::move(triggered));
  menu.addAction(action);
  return action;
}

// Start, stop, restart and update, with the separators both menus have
// after stop, restart and update.
ControlWindow::CommandControls ControlWindow::AddCommandEntries(QMenu& menu, const char* prefix) {
  // The prefix keeps object names apart between the two menus: "Start" becomes "mn_Start" in the
  // file menu and "pm_Start" in the tray menu.
  auto entry = [&](const char* suffix, std::string_view caption, sv::Command command) {
    const std::string name = std::string(prefix) + suffix;
    return AddAction(menu, name.c_str(), caption, [this, command] { actions_.run(command); });
  };
  CommandControls controls{};
  controls.start = entry("Start", sv::kCaptionStart, sv::Command::kStart);
  controls.stop = entry("Stop", sv::kCaptionStop, sv::Command::kStop);
  menu.addSeparator();
  controls.restart = entry("Reboot", sv::kCaptionRestart, sv::Command::kRestart);
  menu.addSeparator();
  controls.update = entry("Update", sv::kCaptionUpdate, sv::Command::kUpdate);
  menu.addSeparator();
  return controls;
}

// Entries appear in the order they are added: the file menu ends with hide and close, while the
// tray menu starts with show and ends with close.
void ControlWindow::BuildMenus() {
  file_menu_ = menuBar()->addMenu(FromUtf8(sv::kCaptionFileMenu));
  file_commands_ = AddCommandEntries(*file_menu_, "mn_");
  mn_hide_ = AddAction(*file_menu_, "mn_Hide", sv::kCaptionHide, [this] { actions_.hide(); });
  mn_close_ = AddAction(*file_menu_, "mn_Close", sv::kCaptionClose,
                        [this] { actions_.run(sv::Command::kClose); });

  pm_show_ = AddAction(tray_menu_, "pm_Show", sv::kCaptionShow, [this] { actions_.show(); });
  tray_menu_.addSeparator();
  tray_commands_ = AddCommandEntries(tray_menu_, "pm_");
  pm_close_ = AddAction(tray_menu_, "pm_Close", sv::kCaptionClose,
                        [this] { actions_.run(sv::Command::kClose); });
}

void ControlWindow::Apply(const sv::ControlModel& model) {
  // Buttons, file menu and tray menu each have their own set of flags, so the same command may be
  // enabled in one and disabled in another.
  const sv::EnabledControls enabled = sv::EnabledIn(model);
  bt_start_->setEnabled(enabled.buttons.start);
  bt_stop_->setEnabled(enabled.buttons.stop);
  bt_reboot_->setEnabled(enabled.buttons.restart);
  file_commands_.Enable(enabled.file_menu);
  tray_commands_.Enable(enabled.tray_menu);
  for (QAction* action : {pm_show_, mn_hide_, mn_close_, pm_close_}) {
    action->setEnabled(enabled.show_hide_close);
  }
  // The model's labels are in code page 949 and are converted here, whereas the fixed captions
  // used for the buttons and menus are UTF-8.
  lb_state_->setText(FromCp949(model.state_label));
  lb_cnt_->setText(FromCp949(model.count_label));
  lb_process_->setText(FromCp949(model.process_label));
  progress_page_->setVisible(model.progress_visible);
  // Comparing a bool with an empty optional counts as unequal, so the first model always gets
  // through; after that only a changed value does.
  if (model.window_visible != drawn_visible_) ShowOrHide(model.window_visible);
}

// Only on a change, so that a window the administrator brought back from
// the task bar stays. Without a tray to bring it back from, a hidden window
// is a minimised one.
void ControlWindow::ShowOrHide(bool visible) {
  drawn_visible_ = visible;
  if (visible) {
    // Also restores a minimised window, which covers the case below where hiding had to minimise
    // it.
    showNormal();
  } else if (QSystemTrayIcon::isSystemTrayAvailable()) {
    hide();
  } else {
    showMinimized();
  }
}

// The control decides: while the server runs the close box only hides the
// window, and the program goes on in the tray.
void ControlWindow::closeEvent(QCloseEvent* event) {
  // Ignoring the event stops Qt from closing the window, so any hiding or ending has to come from
  // the close_box callback.
  event->ignore();
  actions_.close_box();
}

}  // namespace qmx::gui
