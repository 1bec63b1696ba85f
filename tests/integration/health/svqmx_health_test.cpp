// "qmxctl health" against the real servers: the staged qmxctl run with the
// installation's settings file and run folder, as a monitoring system runs it.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "admin/backup_folder.h"
#include "admin/backup_manifest.h"
#include "dsqmx_process.h"
#include "svqmx_system.h"
#include "test_support.h"

namespace qmx::testing {
namespace {

namespace fs = std::filesystem;
using Environment = std::vector<std::pair<std::string, std::string>>;

test::ToolRun Health(const test::TempFolder& folder, const Environment& environment) {
  return test::RunProgram(folder.Path(), (fs::path(QMX_STAGE_BIN) / "qmxctl").string(),
                          {"health", "--timeout", "5"}, "", environment);
}

// Accepts the text only at the very start of the output or right after a line break, so a check's
// name inside another line's message does not count.
bool HasLine(const std::string& out, const std::string& start) {
  return out.starts_with(start) || out.find("\n" + start) != std::string::npos;
}

// A finished nightly backup taken an hour ago.
void AddFreshBackup(const fs::path& parent) {
  // The same moment goes into the manifest and the folder name, so the two agree.
  const std::time_t when = std::time(nullptr) - 3600;
  // The sample's size includes its terminating null: 20 characters plus one is exactly what
  // strftime needs for this format. A shorter buffer would leave the contents undefined.
  char created[sizeof "2000-01-01T00:00:00Z"];
  std::strftime(created, sizeof created, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&when));
  const fs::path folder = parent / NightlyBackupName(when);
  fs::create_directories(folder);
  test::WriteTextFile(
      folder / kBackupManifestName,
      BackupManifestText(
          {.created = created, .office_database = "dataqmb", .versions = "", .entries = {}}));
}

// The installation's settings file with another LocalPassword, private as
// the real one.
fs::path WithWrongPassword(const DsQmxInstallation& installation, const fs::path& folder) {
  std::istringstream original(test::ReadTextFile(installation.Root() / "registry.ini"));
  std::string changed;
  // getline drops the line break, so it is put back after each line. Only a line starting with
  // LocalPassword= is replaced; the others are copied as they are, which keeps the rest of the
  // installation's settings valid for this run.
  for (std::string line; std::getline(original, line);) {
    changed +=
        (line.starts_with("LocalPassword=") ? "LocalPassword=not-the-password" : line) + "\n";
  }
  const fs::path path = folder / "wrong-password.ini";
  test::WriteTextFile(path, changed);
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  return path;
}

// Three runs against one system: all well (exit code 0), a wrong database password (2), the
// message server stopped (1). The password fault lives only in a copied settings file and leaves
// the system as it was; the stop changes the system itself and so comes last.
TEST(SvQmxHealthTest, RunningSystemIsOkAndEachFaultIsReported) {
  test::TempFolder backups;
  AddFreshBackup(backups.Path());
  SvQmxSystem system(
      {.server = {{"MinFreeDiskMB", "0"}, {"BackupFolder", backups.Path().string()}}});
  // Both states and the message port are awaited before the first run; a health check during
  // startup could report a fault that is merely a server not yet up.
  ASSERT_TRUE(system.WaitForStatus("WindowState=Start")) << system.Log();
  ASSERT_TRUE(system.WaitForStatus("ServerState=OK")) << system.Control("status").value_or("");
  ASSERT_TRUE(system.WaitForMessagePort());
  const Environment environment = system.Installation().Environment();
  test::TempFolder folder;

  const test::ToolRun healthy = Health(folder, environment);
  EXPECT_EQ(healthy.exit_code, 0) << healthy.out << healthy.err;
  for (const char* check : {"DsQMX", "SvQMX", "MariaDB", "Disk Temp", "Disk UserFile", "Backups"}) {
    EXPECT_TRUE(HasLine(healthy.out, "OK " + std::string(check) + ": ")) << healthy.out;
  }

  Environment wrong_password = environment;
  // Replaces the first variable by position; the assertion after it ends the test if the
  // installation ever lists another variable first. The remaining variables stay the same.
  wrong_password[0].second = WithWrongPassword(system.Installation(), folder.Path()).string();
  ASSERT_EQ(wrong_password[0].first, "TARVO_REGISTRY");
  const test::ToolRun refused = Health(folder, wrong_password);
  EXPECT_EQ(refused.exit_code, 2) << refused.out << refused.err;
  // DsQMX is still OK here: the server keeps running, and only the check that logs in with the
  // changed password turns critical.
  EXPECT_TRUE(HasLine(refused.out, "OK DsQMX: ")) << refused.out;
  EXPECT_TRUE(HasLine(refused.out, "CRITICAL MariaDB: ")) << refused.out;
  EXPECT_NE(refused.out.find("Access denied"), std::string::npos) << refused.out;
  // The report may quote the database's refusal but must not show the password that was tried.
  EXPECT_EQ(refused.out.find("not-the-password"), std::string::npos) << refused.out;

  ASSERT_EQ(system.Control("stop"), "OK");
  // The command's OK does not mean the stop is complete, so the state is awaited before the check
  // runs.
  ASSERT_TRUE(system.WaitForStatus("WindowState=Stop")) << system.Log();
  const test::ToolRun stopped = Health(folder, environment);
  // A message server stopped by command is a warning with exit code 1, unlike one that is not
  // running at all, which the next test expects as critical with exit code 2.
  EXPECT_EQ(stopped.exit_code, 1) << stopped.out << stopped.err;
  EXPECT_TRUE(HasLine(stopped.out, "WARNING SvQMX: ")) << stopped.out;
  EXPECT_NE(stopped.out.find("WindowState=Stop"), std::string::npos) << stopped.out;
}

TEST(SvQmxHealthTest, ServersNotRunningAreCritical) {
  // Only the installation with its settings is set up here, so the check has a settings file to
  // read but finds neither server.
  const DsQmxInstallation installation({.server = {{"MinFreeDiskMB", "0"}}});
  test::TempFolder folder;
  const test::ToolRun run = Health(folder, installation.Environment());
  EXPECT_EQ(run.exit_code, 2) << run.out << run.err;
  EXPECT_TRUE(HasLine(run.out, "CRITICAL DsQMX: ")) << run.out;
  EXPECT_TRUE(HasLine(run.out, "CRITICAL SvQMX: not running")) << run.out;
}

}  // namespace
}  // namespace qmx::testing
