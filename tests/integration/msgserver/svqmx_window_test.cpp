// The real SvQMX with its window on a private X server: started by DsQMX,
// stopped with a client connected and started again from its buttons, and
// closed from its "파일" menu, clicked as a person would.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "gui/control/control_window.h"
#include "message_test_client.h"
#include "svqmx_system.h"
#include "test_support.h"
#include "x_display.h"

namespace qmx::testing {
namespace {

using namespace std::chrono_literals;
using test::MessageTestClient;

class SvQmxWindowTest : public ::testing::Test {
 protected:
  // The window's id and height, once it is shown.
  bool FindWindow() {
    std::optional<std::string> found =
        display_.XdoTool({"search", "--sync", "--onlyvisible", "--name", "^Tarvo - SERVER$"});
    if (!found || found->empty()) return false;
    window_ = found->substr(0, found->find('\n'));
    std::optional<std::string> geometry =
        display_.XdoTool({"getwindowgeometry", "--shell", window_});
    if (!geometry) return false;
    std::istringstream lines(*geometry);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("HEIGHT=", 0) == 0) height_ = std::stoi(line.substr(7));
    }
    return height_ > gui::control_layout::kClientArea.height();
  }

  // Clicks the middle of `place`, a rectangle of the client area, which lies
  // beneath the menu bar.
  bool Click(const QRect& place) {
    const int top = height_ - gui::control_layout::kClientArea.height();
    const QPoint middle = place.center();
    return display_
        .XdoTool({"mousemove", "--window", window_, std::to_string(middle.x()),
                  std::to_string(top + middle.y()), "click", "1"})
        .has_value();
  }

  // Opens "파일" and takes its last entry, "종료".
  bool CloseFromFileMenu() {
    const int menu_bar_middle = (height_ - gui::control_layout::kClientArea.height()) / 2;
    return display_
               .XdoTool({"mousemove", "--window", window_, "20", std::to_string(menu_bar_middle),
                         "click", "1"})
               .has_value() &&
           display_.XdoTool({"sleep", "0.5", "key", "Up", "Return"}).has_value();
  }

  XDisplay display_;
  test::ScopedEnvironmentVariable display_variable_{"DISPLAY", display_.Name()};
  test::ScopedEnvironmentVariable windows_wanted_{"QMX_HEADLESS", "0"};
  std::string window_;
  int height_ = 0;
};

TEST_F(SvQmxWindowTest, StartsStopsWithAClientStartsAgainAndClosesFromItsWindow) {
  SvQmxSystem system({.users = {{"kim", "김철수", "변호사"}}});
  ASSERT_TRUE(system.WaitForStatus("WindowState=Start")) << system.Log();
  ASSERT_TRUE(FindWindow()) << system.Log();
  const long svqmx = *system.SvQmxPid();

  auto kim = std::make_unique<MessageTestClient>(system.MessagePort());
  kim->Send({.cmd = "adLogIn", .user_info = "kim"});
  ASSERT_EQ(kim->Read()->cmd, "adLogIn");
  ASSERT_TRUE(system.WaitForStatus("ClientCount=1"));

  ASSERT_TRUE(Click(gui::control_layout::kStopButton));
  EXPECT_EQ(kim->Read(), (MessageParts{.cmd = "ServerStop", .other_info = "kim"}));
  EXPECT_TRUE(system.WaitForStatus("WindowState=busy"));
  kim->Close();
  ASSERT_TRUE(system.WaitForStatus("WindowState=Stop")) << system.Log();

  ASSERT_TRUE(Click(gui::control_layout::kStartButton));
  ASSERT_TRUE(system.WaitForStatus("WindowState=Start")) << system.Log();

  ASSERT_TRUE(CloseFromFileMenu());
  EXPECT_TRUE(SvQmxSystem::WaitForEnd(svqmx)) << system.Log();
  EXPECT_EQ(system.DsQmx().WaitForExit(20s), 0) << system.Log();
}

}  // namespace
}  // namespace qmx::testing
