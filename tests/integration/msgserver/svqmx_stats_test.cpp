// `qmxctl stats` against the running servers: the staged qmxctl, run with
// the installation's settings file and run folder, shows the calls a few
// real requests made on both servers, and --reset clears them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "message_test_client.h"
#include "svqmx_system.h"
#include "test_support.h"

namespace qmx::testing {
namespace {

using Cells = std::vector<std::string>;

// The table's rows, its cells parted by two spaces or more.
std::vector<Cells> TableRows(const std::string& table) {
  std::vector<Cells> rows;
  std::istringstream lines(table);
  for (std::string line; std::getline(lines, line);) {
    Cells cells;
    for (size_t start = 0; start < line.size();) {
      const size_t end = line.find("  ", start);
      if (end > start) cells.push_back(line.substr(start, end - start));
      if (end == std::string::npos) break;
      start = line.find_first_not_of(' ', end);
    }
    rows.push_back(cells);
  }
  return rows;
}

// The row of server, group and name; nothing when the table has none.
std::optional<Cells> RowOf(const std::string& table, const Cells& key) {
  for (const Cells& row : TableRows(table)) {
    if (row.size() >= 4 && std::equal(key.begin(), key.end(), row.begin())) return row;
  }
  return std::nullopt;
}

class SvQmxStatsTest : public ::testing::Test {
 protected:
  test::ToolRun Stats(const std::vector<std::string>& arguments) {
    return test::RunProgram(folder_.Path(),
                            (std::filesystem::path(QMX_STAGE_BIN) / "qmxctl").string(), arguments,
                            "", system_.Installation().Environment());
  }

  SvQmxSystem system_;
  test::TempFolder folder_;
};

TEST_F(SvQmxStatsTest, ShowsTheCallsOfBothServersAndResetClearsThem) {
  ASSERT_TRUE(system_.WaitForStatus("WindowState=Start")) << system_.Log();
  ASSERT_TRUE(system_.WaitForMessagePort());
  const uint16_t port = system_.Installation().Port();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Request(port, RequestLine("DBUse", "getAllUserMdb", RootFields("dataqmb"))).Status(),
              "getAllUserMdb");
  }
  EXPECT_EQ(Request(port, RequestLine("DBUse", "noSuchOperation", RootFields("dataqmb"))).Status(),
            "ErrorDb");
  {
    test::MessageTestClient kim(system_.MessagePort());
    kim.Send({.cmd = "adLogIn", .user_info = "kim"});
    EXPECT_EQ(kim.Read()->cmd, "adLogIn");
  }
  // Once the client has left, its connection's thread has counted its command.
  ASSERT_TRUE(system_.WaitForStatus("ClientCount=0"));

  const test::ToolRun shown = Stats({"stats"});
  ASSERT_EQ(shown.exit_code, 0) << shown.out << shown.err;
  EXPECT_EQ(shown.err, "");
  const std::optional<Cells> operation = RowOf(shown.out, {"DsQMX", "DBUse", "_getAllUserMdb"});
  ASSERT_TRUE(operation) << shown.out;
  EXPECT_EQ((*operation)[3], "3") << shown.out;
  EXPECT_EQ(operation->back(), "getAllUserMdb 3") << shown.out;
  const std::optional<Cells> unknown = RowOf(shown.out, {"DsQMX", "DBUse", "(unknown)"});
  ASSERT_TRUE(unknown) << shown.out;
  EXPECT_EQ(unknown->back(), "ErrorDb 1") << shown.out;
  const std::optional<Cells> command = RowOf(shown.out, {"SvQMX", "command", "adLogIn"});
  ASSERT_TRUE(command) << shown.out;
  EXPECT_EQ((*command)[3], "1") << shown.out;
  // The readiness probes above connected too.
  const std::optional<Cells> accepted = RowOf(shown.out, {"SvQMX", "port", "connections accepted"});
  ASSERT_TRUE(accepted) << shown.out;
  EXPECT_GE(std::stoi((*accepted)[3]), 1) << shown.out;

  // --reset shows the same figures, then they start afresh.
  const test::ToolRun reset = Stats({"stats", "--reset"});
  ASSERT_EQ(reset.exit_code, 0) << reset.out << reset.err;
  EXPECT_EQ(RowOf(reset.out, {"DsQMX", "DBUse", "_getAllUserMdb"}), operation) << reset.out;
  const test::ToolRun after = Stats({"stats"});
  ASSERT_EQ(after.exit_code, 0) << after.out << after.err;
  for (const Cells& key :
       {Cells{"DsQMX", "DBUse", "_getAllUserMdb"}, Cells{"DsQMX", "DBUse", "(unknown)"},
        Cells{"SvQMX", "command", "adLogIn"}, Cells{"SvQMX", "port", "connections accepted"}}) {
    EXPECT_EQ(RowOf(after.out, key), std::nullopt) << after.out;
  }
}

}  // namespace
}  // namespace qmx::testing
