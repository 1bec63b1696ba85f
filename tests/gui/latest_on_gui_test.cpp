#include "gui/latest_on_gui.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>
#include <thread>
#include <vector>

namespace qmx::gui {
namespace {

// A core that changes its model a thousand times before the window gets to
// draw costs the window one draw, of the newest model.
TEST(LatestOnGuiTest, ManyChangesWaitAsOneDrawOfTheNewest) {
  std::vector<int> drawn;
  LatestOnGui<int> drawing([&drawn](const int& model) { drawn.push_back(model); });
  std::thread core([&drawing] {
    for (int model = 1; model <= 1000; ++model) drawing.Post(model);
  });
  core.join();
  QCoreApplication::processEvents();
  EXPECT_EQ(drawn, std::vector<int>{1000});

  drawing.Post(1001);
  QCoreApplication::processEvents();
  EXPECT_EQ(drawn, (std::vector<int>{1000, 1001}));
}

TEST(LatestOnGuiTest, ADrawStillWaitingGoesWithIt) {
  int draws = 0;
  auto drawing = std::make_unique<LatestOnGui<int>>([&draws](const int&) { ++draws; });
  drawing->Post(1);
  drawing.reset();
  QCoreApplication::processEvents();
  EXPECT_EQ(draws, 0);
}

}  // namespace
}  // namespace qmx::gui
