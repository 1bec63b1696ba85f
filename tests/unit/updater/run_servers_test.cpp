/*
 * Checks how the updater gets the message server SvQMX and the database server DsQMX running
 * again. The run button sends a message or starts a program, depending on which of them is alive.
 * After a replacement the old version can return in two ways: by itself when the new program does
 * not come up, or by an explicit rollback.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "updater/updater_texts.h"
#include "updater_fixture.h"

namespace qmx::up::test {
namespace {

using RunServersTest = UpdaterTest;

struct RunCase {
  bool message_alive;
  bool database_alive;
  std::vector<std::string> calls;
};

TEST_F(RunServersTest, TellsOrStartsTheServersThatNeedIt) {
  // SvQMX is not started directly in any row. When it is down, DsQMX gets a message if alive and
  // is started if not; when it is up, it is told first.
  const std::vector<RunCase> cases = {
      {true, true, {"Complete>SvQMX"}},
      {true, false, {"Complete>SvQMX", "start DsQMX"}},
      {false, false, {"start DsQMX"}},
      {false, true, {"ExcuteSv>DsQMX"}},
  };
  for (const RunCase& row : cases) {
    SCOPED_TRACE(testing::Message() << row.message_alive << row.database_alive);
    servers_ = FakeServers();
    servers_.message_alive = row.message_alive;
    servers_.database_alive = row.database_alive;
    Drive([](UpdaterControl& control) {
      control.Start("");
      control.PressRunServers();
    });
    EXPECT_EQ(servers_.calls, row.calls);
  }
}

class RunServersAfterReplacementTest : public RunServersTest {
 protected:
  void SetUp() override {
    Install({{"Bin", "DsQMX", "old", "1.0"}});
    Publish({{"Bin", "DsQMX", "new"}});
  }
};

TEST_F(RunServersAfterReplacementTest, PutsTheOldVersionBackWhenTheNewOneDoesNotStart) {
  servers_.started_comes_up = false;
  DriveInstallation(HandOver({{"Bin", "DsQMX", "new"}}));

  // The first start is the new program, which does not come up; the second is the restored old
  // one.
  EXPECT_EQ(servers_.calls,
            (std::vector<std::string>{"Close>SvQMX", "start DsQMX", "start DsQMX"}));
  EXPECT_EQ(Installed("Bin", "DsQMX"), "old");
  EXPECT_EQ(LocalList().Items[0].uFileVer, "1.0");
  EXPECT_EQ(Notices(), std::vector<std::string>{std::string(kTextRestoredAfterFailedStart)});
}

TEST_F(RunServersAfterReplacementTest, RollbackClosesTheServersAndPutsTheOldVersionBack) {
  DriveInstallation(HandOver({{"Bin", "DsQMX", "new"}}));
  ASSERT_EQ(Installed("Bin", "DsQMX"), "new");
  // Fresh records, so that only the rollback's own calls and reports are compared; the installed
  // files stay.
  servers_ = FakeServers();
  view_ = RecordingView();

  Drive([](UpdaterControl& control) { control.Rollback(); });

  EXPECT_EQ(servers_.calls, (std::vector<std::string>{"Close>SvQMX", "start DsQMX"}));
  EXPECT_EQ(Installed("Bin", "DsQMX"), "old");
  EXPECT_EQ(view_.reports, std::vector<std::string>{std::string(kTextRolledBack)});
  EXPECT_FALSE(failed_);
}

}  // namespace
}  // namespace qmx::up::test
