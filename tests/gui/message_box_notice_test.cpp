#include "gui/message_box_notice.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <string>
#include <vector>

#include "common/codepage.h"

namespace qmx::gui {
namespace {

using namespace std::chrono_literals;

std::vector<QMessageBox*> OpenBoxes() {
  QApplication::processEvents();
  std::vector<QMessageBox*> boxes;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
      boxes.push_back(box);
    }
  }
  return boxes;
}

class MessageBoxNoticeTest : public ::testing::Test {
 protected:
  MessageBoxNoticeTest() { DeleteOpenMessageBoxes(); }
  ~MessageBoxNoticeTest() override { DeleteOpenMessageBoxes(); }

  MessageBoxNotice notice_;
};

TEST_F(MessageBoxNoticeTest, ShowsABoxWithTheNoticesTitleTextAndIcon) {
  notice_.Show("Tarvo", Ko("서버에 접속할 수 없습니다. 관리자에게 문의 하세요."),
               NoticeIcon::kError);
  const std::vector<QMessageBox*> boxes = OpenBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]->windowTitle().toStdString(), "Tarvo");
  EXPECT_EQ(boxes[0]->text().toStdString(), "서버에 접속할 수 없습니다. 관리자에게 문의 하세요.");
  EXPECT_EQ(boxes[0]->icon(), QMessageBox::Critical);
  EXPECT_FALSE(boxes[0]->isModal()) << "a box must not hold the server up";
}

// A client that raises the same warning again and again, or many warnings,
// does not fill the server's screen.
TEST_F(MessageBoxNoticeTest, TheSameNoticeOpensOnceAndTheBoxesAreBounded) {
  for (int i = 0; i < 3; ++i) notice_.Show("Tarvo - SERVER", "UnSaved", NoticeIcon::kWarning);
  EXPECT_EQ(OpenBoxes().size(), 1u);

  testing::internal::CaptureStderr();
  const int extra = 5;
  for (int i = 1; i < MessageBoxNotice::kMaxOpenBoxes + extra; ++i) {
    notice_.Show("Tarvo - SERVER", "warning " + std::to_string(i), NoticeIcon::kWarning);
  }
  EXPECT_EQ(OpenBoxes().size(), static_cast<size_t>(MessageBoxNotice::kMaxOpenBoxes));
  const std::string printed = testing::internal::GetCapturedStderr();
  size_t lines = 0;  // Qt's offscreen platform writes to standard error too
  for (size_t at = printed.find("[Tarvo - SERVER] "); at != std::string::npos;
       at = printed.find("[Tarvo - SERVER] ", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, static_cast<size_t>(extra)) << printed;
  EXPECT_NE(printed.find("[Tarvo - SERVER] warning 24"), std::string::npos) << printed;
}

// A box shown just before the program ends (a failed restart's) stays until
// it is answered or the wait is over, and its words reach the terminal.
TEST_F(MessageBoxNoticeTest, TheLastBoxesStayUntilAnsweredOrTheWaitIsOver) {
  notice_.Show("Tarvo - SERVER", Ko("서버 재실행에 실했습니다. 시스템을 재부팅 하셔야 합니다."),
               NoticeIcon::kInformation);
  testing::internal::CaptureStderr();
  auto start = std::chrono::steady_clock::now();
  AwaitOpenMessageBoxes(300ms);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
  EXPECT_EQ(OpenBoxes().size(), 1u);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "[Tarvo - SERVER] 서버 재실행에 실했습니다. 시스템을 재부팅 하셔야 합니다."),
            std::string::npos);

  // Answered meanwhile: the wait ends with the box.
  QTimer::singleShot(100ms, [] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(widget)) box->accept();
    }
  });
  start = std::chrono::steady_clock::now();
  AwaitOpenMessageBoxes(10s);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_TRUE(OpenBoxes().empty());
}

}  // namespace
}  // namespace qmx::gui
