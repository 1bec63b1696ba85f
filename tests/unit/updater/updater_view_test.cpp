/*
 * Feeds one scripted run of models to the headless view and compares the text it writes to a log
 * with the text it writes to a terminal. The same steps serve both modes, so only the terminal
 * flag differs. A last test follows a report into the notices.
 */
#include "updater/updater_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/notice.h"
#include "updater/updater_texts.h"

namespace qmx::up {
namespace {

// A download of one file in ticks, a wait growing dots, then the label cleared.
std::vector<UpdaterModel> Steps() {
  // Starts with one default model, so the first real step has a predecessor to be compared with.
  std::vector<UpdaterModel> steps(1);
  UpdaterModel model;
  model.status_label = "a.dat";
  model.current = {0, 1000};
  model.total = {0, 2000};
  for (uint64_t bytes = 0; bytes <= 1000; bytes += 250) {
    model.current.position = bytes;
    model.total.position = bytes;
    steps.push_back(model);
  }
  for (const char* dots : {"", ".", "..", "..."}) {
    model.status_label = Ko(kLabelPreparingCopy) + dots;
    steps.push_back(model);
  }
  model.status_label.clear();
  steps.push_back(model);
  return steps;
}

std::string Shown(bool terminal) {
  std::ostringstream out;
  {
    // The view ends with this inner scope, before the text is read, so anything it writes on
    // destruction is counted.
    HeadlessUpdaterView view(out, terminal);
    const std::vector<UpdaterModel> steps = Steps();
    for (size_t i = 1; i < steps.size(); ++i) view.Show(steps[i - 1], steps[i]);
  }
  return out.str();
}

TEST(UpdaterView, WritesOneLinePerStepIntoALog) {
  EXPECT_EQ(Shown(false), "a.dat\n" + std::string(kLabelPreparingCopy) + "\n");
}

TEST(UpdaterView, RewritesOneProgressLineOnATerminal) {
  const std::string shown = Shown(true);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 1) << shown;
  // The percentage follows the total, not the current file: 500 of 2000 is 25%, though the file
  // itself is half done.
  EXPECT_NE(shown.find("\ra.dat  500/1000 bytes  25%"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\r" + std::string(kLabelPreparingCopy) + "...  1000/1000 bytes  50%"),
            std::string::npos)
      << shown;
  EXPECT_EQ(shown.back(), '\n');
}

TEST(UpdaterView, ReportsAreNoticesTitledWithTheProgramsCaption) {
  auto notices = std::make_shared<RecordingNotice>();
  ScopedNotice scoped(notices);
  std::ostringstream out;
  HeadlessUpdaterView(out, true).Report(Ko(kTextSomeFailed));
  // Must hold before the first notice is indexed.
  ASSERT_EQ(notices->Shown().size(), 1u);
  EXPECT_EQ(notices->Shown()[0], std::make_pair(Ko(kProgramTitle), Ko(kTextSomeFailed)));
}

}  // namespace
}  // namespace qmx::up
