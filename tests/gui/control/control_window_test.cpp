/*
 * Checks what the server's control window shows and sends, first alone and then in front of a
 * running control. The window-only tests hand Apply() a model built by WithWindowState and read
 * the widgets back by object name. The harness tests trigger an entry or call the control on its
 * own thread, so the change reaches the window later and they wait with WaitUntil before looking.
 * UpdateOffered adds a signed site with a newer file, which makes the control open its update
 * notice; the last test drives that notice without a control.
 */
#include "gui/control/control_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "control_harness.h"
#include "msgserver/control/enabled_controls.h"
#include "release/up_file.h"
#include "signed_site.h"

namespace qmx::gui::test {
namespace {

using sv::Command;
using sv::WindowState;

// Looks for a button first, then for a menu action of that name. An unknown name returns false but
// also fails the test, so a check that expects "disabled" cannot pass on a misspelt name.
bool Enabled(QWidget& window, const char* name) {
  if (auto* button = window.findChild<QAbstractButton*>(name)) return button->isEnabled();
  auto* action = window.findChild<QAction*>(name);
  EXPECT_NE(action, nullptr) << name;
  return action != nullptr && action->isEnabled();
}

// A missing label reads as "", which some rows expect; the recorded failure keeps such a row from
// passing without its label.
std::string Text(QWidget& window, const char* name) {
  auto* label = window.findChild<QLabel*>(name);
  EXPECT_NE(label, nullptr) << name;
  return label == nullptr ? "" : label->text().toStdString();
}

// ASSERT rather than EXPECT, because the next line dereferences the action. It leaves this helper
// only; the calling test goes on.
void Trigger(QWidget& window, const char* name) {
  auto* action = window.findChild<QAction*>(name);
  ASSERT_NE(action, nullptr) << name;
  action->trigger();
}

// Hidden in the tray, or minimised where there is no tray.
bool OutOfSight(const QWidget& window) {
  return !window.isVisible() || window.isMinimized();
}

// For tests that look only at what the window draws; a command sent meanwhile has no effect.
ControlWindow::Actions Ignored() {
  return {.run = [](Command) {}, .show = [] {}, .hide = [] {}, .close_box = [] {}};
}

// The menus' entries in order, "-" for a separator.
std::vector<std::string> Entries(const QMenu& menu) {
  std::vector<std::string> entries;
  for (const QAction* action : menu.actions()) {
    entries.push_back(action->isSeparator() ? "-" : action->text().toStdString());
  }
  return entries;
}

// UTF-8, as toStdString() returns it. The model gets the same text through Ko(), so the comparison
// also covers the window's conversion.
const std::string kCount = "현재 3명이 접속 중입니다.";

// The controls and labels expected in one window state. count_kept tells whether a count label set
// before the state survives it; where it is false, lb_cnt must be empty.
struct StateRow {
  WindowState state;
  bool bt_start, bt_stop, bt_reboot;
  bool menu_start, menu_stop, menu_reboot, menu_update;  // the File menu and the tray alike
  bool open_hide_close;
  std::string lb_state;
  bool count_kept;
};

// The window states as the administrator's manual lists them.
const StateRow kStates[] = {
    {WindowState::kStart, 0, 1, 1, 0, 1, 1, 0, 1, "서버가 작동 중 입니다.", true},
    {WindowState::kUpdateUse, 0, 1, 1, 0, 1, 1, 1, 1, "서버가 작동 중 입니다.", true},
    {WindowState::kStop, 1, 0, 1, 1, 0, 1, 0, 1, "서버가 정지되어 있습니다.", false},
    {WindowState::kUpdate, 0, 0, 0, 0, 0, 0, 0, 1, "서버 업데이트 중입니다.", false},
    {WindowState::kClose, 0, 0, 0, 0, 0, 0, 0, 0, "서버를 종료합니다.", false},
    {WindowState::kBusy, 0, 0, 0, 0, 0, 0, 0, 0, "", false},
};

TEST(ControlWindowTest, EachWindowStateSetsEveryControlAndBothLabels) {
  ControlWindow window(Ignored());
  for (const StateRow& row : kStates) {
    SCOPED_TRACE(std::string(sv::NameOf(row.state)));
    // Coming from a state with a count shown and both overrides on: a state
    // ends the overrides.
    sv::ControlModel before;
    // Without a count to begin with, the rows that expect an empty lb_cnt would pass even if the
    // state never cleared it.
    before.count_label = Ko(kCount);
    // An override that outlived the state would show up below: in kUpdate, for example, mn_Stop
    // would be enabled where the row says 0.
    before.file_stop_restart_forced = true;
    before.tray_update_forced = true;
    window.Apply(sv::WithWindowState(before, row.state));
    EXPECT_EQ(Enabled(window, "bt_Start"), row.bt_start);
    EXPECT_EQ(Enabled(window, "bt_Stop"), row.bt_stop);
    EXPECT_EQ(Enabled(window, "bt_Reboot"), row.bt_reboot);
    // The prefix selects the menu, so "mn_" + "Stop" is the File menu's entry and "pm_" + "Stop"
    // the tray's. Both must match the same columns, which holds only while no override is on.
    for (const char* menu : {"mn_", "pm_"}) {
      SCOPED_TRACE(menu);
      EXPECT_EQ(Enabled(window, (std::string(menu) + "Start").c_str()), row.menu_start);
      EXPECT_EQ(Enabled(window, (std::string(menu) + "Stop").c_str()), row.menu_stop);
      EXPECT_EQ(Enabled(window, (std::string(menu) + "Reboot").c_str()), row.menu_reboot);
      EXPECT_EQ(Enabled(window, (std::string(menu) + "Update").c_str()), row.menu_update);
    }
    for (const char* name : {"pm_Show", "mn_Hide", "mn_Close", "pm_Close"}) {
      EXPECT_EQ(Enabled(window, name), row.open_hide_close) << name;
    }
    EXPECT_EQ(Text(window, "lb_state"), row.lb_state);
    EXPECT_EQ(Text(window, "lb_cnt"), row.count_kept ? kCount : "");
  }
}

// Each override must reach its own menu and leave the twin entries to the state. In kStop, mn_Stop
// becomes enabled while bt_Stop and pm_Stop stay disabled.
TEST(ControlWindowTest, OverridesEnableTheirEntryOnlyAndTheCommandIsAccepted) {
  ControlWindow window(Ignored());
  for (const StateRow& row : kStates) {
    SCOPED_TRACE(std::string(sv::NameOf(row.state)));
    sv::ControlModel complete = sv::WithWindowState({}, row.state);
    // Set after WithWindowState, since entering a state ends the overrides.
    complete.file_stop_restart_forced = true;
    window.Apply(complete);
    EXPECT_TRUE(Enabled(window, "mn_Stop"));
    EXPECT_TRUE(Enabled(window, "mn_Reboot"));
    EXPECT_EQ(Enabled(window, "bt_Stop"), row.bt_stop);
    EXPECT_EQ(Enabled(window, "pm_Stop"), row.menu_stop);
    // The window and IsOffered must agree on the same model, or an enabled entry would send a
    // command that is not on offer.
    EXPECT_TRUE(sv::IsOffered(complete, Command::kStop));
    EXPECT_TRUE(sv::IsOffered(complete, Command::kRestart));

    // Starts from a fresh model, so that the File menu's override does not carry over into the
    // tray's check.
    sv::ControlModel update_found = sv::WithWindowState({}, row.state);
    update_found.tray_update_forced = true;
    window.Apply(update_found);
    EXPECT_TRUE(Enabled(window, "pm_Update"));
    EXPECT_EQ(Enabled(window, "mn_Update"), row.menu_update);
    EXPECT_TRUE(sv::IsOffered(update_found, Command::kUpdate));
  }
}

// Nothing is applied here, so these are the values the constructor leaves until the first model
// arrives.
TEST(ControlWindowTest, StartsBusyWithTheDesignedCaptionSizeAndMenus) {
  ControlWindow window(Ignored());
  EXPECT_EQ(window.windowTitle().toStdString(), "Tarvo - SERVER");
  EXPECT_EQ(window.centralWidget()->size(), QSize(321, 161));
  // Equal limits mean that the user cannot resize the window.
  EXPECT_EQ(window.minimumSize(), window.maximumSize());
  for (const char* name :
       {"bt_Start", "bt_Stop", "bt_Reboot", "pm_Start", "pm_Stop", "pm_Reboot", "pm_Update"}) {
    EXPECT_FALSE(Enabled(window, name)) << name;
  }
  EXPECT_EQ(window.FileMenu().title().toStdString(), "파일");
  EXPECT_EQ(Entries(window.FileMenu()),
            (std::vector<std::string>{"서버 시작", "서버 중지", "-", "서버 재 실행", "-",
                                      "업데이트", "-", "닫기", "종료"}));
  EXPECT_EQ(Entries(window.TrayMenu()),
            (std::vector<std::string>{"열기", "-", "서버 시작", "서버 중지", "-", "서버 재 실행",
                                      "-", "업데이트", "-", "종료"}));
}

TEST(ControlWindowTest, EveryControlSendsItsCommand) {
  std::vector<std::string> sent;
  ControlWindow window({.run = [&](Command c) { sent.push_back(std::to_string(int(c))); },
                        .show = [&] { sent.push_back("show"); },
                        .hide = [&] { sent.push_back("hide"); },
                        .close_box = [&] { sent.push_back("close box"); }});
  // In this state all the controls used below are enabled. A disabled button would ignore click()
  // and its command would be missing from the list.
  window.Apply(sv::WithWindowState({}, WindowState::kUpdateUse));
  for (const char* name : {"bt_Stop", "bt_Reboot"}) {
    window.findChild<QAbstractButton*>(name)->click();
  }
  for (const char* name : {"mn_Stop", "mn_Reboot", "mn_Update", "mn_Hide", "mn_Close", "pm_Show",
                           "pm_Stop", "pm_Reboot", "pm_Update", "pm_Close"}) {
    Trigger(window, name);
  }
  // The title bar's close box has a callback of its own; mn_Close and pm_Close send kClose through
  // run instead.
  window.close();
  const std::string stop = std::to_string(int(Command::kStop));
  const std::string restart = std::to_string(int(Command::kRestart));
  const std::string update = std::to_string(int(Command::kUpdate));
  const std::string close = std::to_string(int(Command::kClose));
  // Thirteen entries in the order of the calls: two buttons, five File entries, five tray entries,
  // then the close box.
  EXPECT_EQ(sent, (std::vector<std::string>{stop, restart, stop, restart, update, "hide", close,
                                            "show", stop, restart, update, close, "close box"}));
}

// --- with the real control ---------------------------------------------------

TEST(ControlWindowControlTest, CloseBoxOnlyHidesWhileTheServerMayNotClose) {
  ControlHarness harness;
  ASSERT_TRUE(WaitUntil([&] { return !OutOfSight(harness.Window()); }));
  harness.Window().close();
  ASSERT_TRUE(WaitUntil([&] { return OutOfSight(harness.Window()); }));
  const sv::ControlModel model = harness.Model();
  EXPECT_FALSE(model.may_close);
  EXPECT_FALSE(model.window_visible);
  // Post() succeeds only while the queue still takes tasks, so this tells a hidden window from a
  // program that is ending.
  EXPECT_TRUE(harness.QueueRunning()) << "the close box ended the program";
}

TEST(ControlWindowControlTest, CompleteEnablesFileStopWhoseCommandStopsTheServer) {
  ControlHarness harness;
  ASSERT_FALSE(Enabled(harness.Window(), "mn_Stop"));
  harness.OnControl([](sv::SvControl& control) { control.OnCopyData("Complete"); });
  // OnControl returns once the control has handled the text, but the window draws on this thread,
  // which has to process events first.
  ASSERT_TRUE(WaitUntil([&] { return Enabled(harness.Window(), "mn_Stop"); }));
  EXPECT_TRUE(Enabled(harness.Window(), "mn_Reboot"));
  EXPECT_FALSE(Enabled(harness.Window(), "bt_Stop"));
  EXPECT_FALSE(Enabled(harness.Window(), "pm_Stop"));

  Trigger(harness.Window(), "mn_Stop");
  ASSERT_TRUE(
      WaitUntil([&] { return Text(harness.Window(), "lb_state") == "서버가 정지되어 있습니다."; }));
  EXPECT_TRUE(Enabled(harness.Window(), "bt_Start"));
  // Entering the stopped state also ended the override that "Complete" had set.
  EXPECT_FALSE(Enabled(harness.Window(), "mn_Stop"));

  // Stopped, the window may be hidden and shown again.
  Trigger(harness.Window(), "mn_Hide");
  // Without this wait the next one could hold at once, on a window that had not been hidden yet.
  ASSERT_TRUE(WaitUntil([&] { return OutOfSight(harness.Window()); }));
  Trigger(harness.Window(), "pm_Show");
  EXPECT_TRUE(WaitUntil([&] { return !OutOfSight(harness.Window()); }));
}

// A site whose release has one file the installation lacks.
class UpdateOffered : public ::testing::Test {
 protected:
  // The file and the list are written before Sign(), so the site is signed in its final form.
  UpdateOffered() {
    const std::filesystem::path file = site_.ExecuteFolder() / "Bin" / "DsQMX";
    std::filesystem::create_directories(file.parent_path());
    qmx::test::WriteTextFile(file, "new database server");
    TUpFile remote;
    TUpFileItem& item = remote.Items.Add();
    item.uType = "F";
    item.uDir = "Bin";
    item.uFileName = "DsQMX";
    item.uFileVer = "2.0";
    // The length of the text written above: 3 + 1 + 8 + 1 + 6 = 19 bytes. Change both together.
    item.uFileSize = 19;
    remote.FileName = (site_.ExecuteFolder() / "QMX.SV").string();
    remote.SaveToFile();
    site_.Sign();
  }

  // Opens the notice as the noon check does.
  void OpenNotice(ControlHarness& harness) {
    // The check runs on the control's thread and the notice appears on this one, hence the wait
    // for a visible window.
    harness.OnControl([](sv::SvControl& control) { control.TwiceDailyCheck(); });
    ASSERT_TRUE(
        WaitUntil([&] { return harness.Notice() != nullptr && harness.Notice()->isVisible(); }));
  }

  // Belongs to the fixture and so outlives the harness each test creates, whose control calls this
  // address.
  qmx::test::SignedSite site_;
};

TEST_F(UpdateOffered, NoticeOpensWithItsSoundAndClosesByItsButton) {
  ControlHarness harness(site_.Address(), site_.PublicKey());
  OpenNotice(harness);
  EXPECT_EQ(harness.Sound().calls, std::vector<std::string>{"play trans_comp.wav"});
  EXPECT_TRUE(Enabled(harness.Window(), "pm_Update"));

  // A click on the notice itself only silences it; the window stays open for the button below.
  QTest::mouseClick(harness.Notice(), Qt::LeftButton);
  EXPECT_EQ(harness.Sound().calls, (std::vector<std::string>{"play trans_comp.wav", "stop"}));

  // The notice's bt_Stop is its close button, not the main window's button of the same name.
  harness.Notice()->findChild<QAbstractButton*>("bt_Stop")->click();
  ASSERT_TRUE(WaitUntil([&] { return harness.Notice() == nullptr; }));
  EXPECT_FALSE(harness.Model().update_notice_open);
  EXPECT_TRUE(Enabled(harness.Window(), "pm_Update")) << "closing the notice withdrew the update";
}

TEST_F(UpdateOffered, NoticeUpdateButtonRunsTheUpdateCommand) {
  ControlHarness harness(site_.Address(), site_.PublicKey());
  OpenNotice(harness);
  harness.Notice()->findChild<QAbstractButton*>("bt_Start")->click();
  ASSERT_TRUE(WaitUntil([&] { return harness.Notice() == nullptr; }));
  // The update command handed the change over: a hand-over file waits for
  // the updater.
  std::vector<std::filesystem::path> hand_overs;
  // Temp is read once, as soon as the notice has gone, so the update command must have written its
  // file by then.
  for (const auto& entry : std::filesystem::directory_iterator(harness.Root() / "Temp")) {
    if (entry.path().extension() == ".upt") hand_overs.push_back(entry.path());
  }
  EXPECT_EQ(hand_overs.size(), 1u);
}

TEST(UpdateNoticeWindowTest, ShowsItsLinesAndButtonsAndIsSilentWithoutTheSoundFile) {
  RecordingSound sound;
  int updates = 0, closes = 0;
  qmx::test::TempFolder folder;
  UpdateNoticeWindow notice(sound, folder.Path() / "trans_comp.wav",
                            {.update = [&] { ++updates; }, .close = [&] { ++closes; }});
  // The folder is empty, so the notice finds no wave file and must not call Play at all.
  EXPECT_TRUE(sound.calls.empty());
  EXPECT_EQ(notice.windowTitle().toStdString(), "   업데이트 알림");
  std::vector<std::string> lines;
  for (const QLabel* label : notice.findChildren<QLabel*>())
    lines.push_back(label->text().toStdString());
  EXPECT_EQ(lines, (std::vector<std::string>{"서버 프로그램을 업데이트 하여야 합니다.",
                                             "클라이언트 프로그램 사용을 중지하고",
                                             "업데이트를 실행 하여야 합니다."}));
  auto* update = notice.findChild<QAbstractButton*>("bt_Start");
  auto* close = notice.findChild<QAbstractButton*>("bt_Stop");
  EXPECT_EQ(update->text().toStdString(), "업데이트");
  EXPECT_EQ(close->text().toStdString(), "닫 기");
  update->click();
  close->click();
  notice.close();
  EXPECT_EQ(updates, 1);
  // The close button and the window's own close() each report once.
  EXPECT_EQ(closes, 2);
}

}  // namespace
}  // namespace qmx::gui::test
