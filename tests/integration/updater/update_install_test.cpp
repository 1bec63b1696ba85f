// Updates end to end: the real DsQMX, SvQMX and UpSvQMX against the stand-in
// maker's site serving a signed release. SvQMX's start finds what the site
// offers and hands it over; other tests hand UpSvQMX a job list themselves,
// as SvQMX does, to see its exit status and output.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/codepage.h"
#include "common/guid.h"
#include "platform/child_process.h"
#include "release/up_file.h"
#include "service_manager_socket.h"
#include "svqmx_system.h"
#include "test_support.h"

namespace qmx::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string StagedProgram(std::string_view name) {
  return test::ReadTextFile(fs::path(QMX_STAGE_BIN) / name);
}

ReleaseFile Program(std::string_view name, std::string_view version) {
  return {.dir = "Bin",
          .name = std::string(name),
          .version = std::string(version),
          .content = StagedProgram(name),
          .executable = true};
}

ReleaseFile DataFile(std::string_view name, std::string_view version, std::string_view content) {
  return {.dir = "Data",
          .name = std::string(name),
          .version = std::string(version),
          .content = std::string(content)};
}

// Installed lists that already name a release's versions: SvQMX's start
// then finds nothing to do, and the test hands the job over itself.
std::vector<std::pair<std::string, std::string>> Versions(const std::vector<ReleaseFile>& files) {
  std::vector<std::pair<std::string, std::string>> versions;
  for (const ReleaseFile& file : files) versions.emplace_back(file.name, file.version);
  return versions;
}

bool Contains(const std::vector<std::pair<std::string, std::string>>& list, std::string_view name,
              std::string_view version) {
  for (const auto& [listed_name, listed_version] : list) {
    if (listed_name == name && listed_version == version) return true;
  }
  return false;
}

struct UpdaterRun {
  std::optional<int> exit_code;
  std::string output;  // UTF-8
};

class SvQmxUpdaterTest : public ::testing::Test {
 protected:
  // A hand-over file in Temp/ as SvQMX writes it; its bare name.
  std::string HandOver(const SvQmxSystem& system, const std::vector<ReleaseFile>& files) const {
    TUpFile list;
    AddReleaseItems(list, files);
    const std::string name = NewGuidText() + ".upt";
    list.FileName = (system.Installation().Temp() / name).string();
    list.SaveToFile();
    return name;
  }

  // Runs the installation's UpSvQMX with the running servers' handles first.
  UpdaterRun RunUpdater(SvQmxSystem& system, std::vector<std::string> args) {
    const std::optional<long> svqmx = system.SvQmxPid();
    EXPECT_TRUE(svqmx.has_value()) << system.Log();
    args.insert(args.begin(),
                {std::to_string(svqmx.value_or(0)), std::to_string(system.DsQmx().Pid())});
    const fs::path output = output_folder_.Path() / "updater.log";
    platform::ChildProcess updater(
        (system.Installation().Bin() / "UpSvQMX").string(), args,
        platform::ChildOptions{.environment = system.Installation().Environment(),
                               .output_file = output.string()});
    UpdaterRun run;
    run.exit_code = updater.WaitFor(120s);
    run.output = test::ReadTextFile(output);
    return run;
  }

  test::TempFolder output_folder_;
};

// The updater cannot replace itself: SvQMX fetches it, records it and
// starts as if nothing else were to do.
TEST(SvQmxUpdateTest, AChangeOfOnlyTheUpdaterIsFetchedBySvQmxAndTheStartCompletes) {
  SvQmxSystem system(
      {.installed_files = {{"UpSvQMX", "1.0"}}, .release_files = {Program("UpSvQMX", "1.1")}});
  ASSERT_TRUE(system.WaitForStatus("WindowState=Start")) << system.Log();
  EXPECT_TRUE(Contains(system.InstalledList(), "UpSvQMX", "1.1")) << system.Log();
  const fs::path updater = system.Installation().Bin() / "UpSvQMX";
  // Replaced by a new file, not written into the staged program it was.
  EXPECT_EQ(fs::hard_link_count(updater), 1u);
  EXPECT_EQ(test::ReadTextFile(updater), StagedProgram("UpSvQMX"));
  EXPECT_TRUE(system.Installation().TempFiles(".upt").empty());
}

// A data file is put in place while both servers keep running; the message
// server is told "Complete", takes logins again and finishes the start that
// the update interrupted.
TEST(SvQmxUpdateTest, ADataFileIsInstalledWhileTheServersKeepRunning) {
  SvQmxSystem system({.release_files = {DataFile("forms.dat", "2.0", "new forms")}});
  const std::optional<long> svqmx = system.SvQmxPid();
  ASSERT_TRUE(svqmx) << system.Log();
  const fs::path installed = system.Installation().Root() / "Data" / "forms.dat";
  ASSERT_TRUE(system.WaitForStatus("WindowState=Update")) << system.Log();
  ASSERT_TRUE(system.WaitForStatus("ServerState=OK", 60s)) << system.Log();
  EXPECT_EQ(test::ReadTextFile(installed), "new forms");
  EXPECT_TRUE(Contains(system.InstalledList(), "forms.dat", "2.0"));
  EXPECT_TRUE(system.WaitForStatus("WindowState=Start")) << system.Log();
  EXPECT_EQ(system.SvQmxPid(0ms), svqmx);
  EXPECT_FALSE(system.DsQmx().WaitForExit(0ms).has_value());
  EXPECT_TRUE(system.Installation().WaitUntilNoTempFiles(".upt"));
}

// A new message server: both servers are closed, the file copied, and
// DsQMX started again, which starts the new SvQMX; its start then finds the
// installed list current. Under a service manager the new DsQMX takes over
// as the service's main process.
TEST(SvQmxUpdateTest, ANewServerProgramClosesBothServersAndStartsThemAgain) {
  test::ServiceManagerSocket manager;
  SvQmxSystem system(
      {.installed_files = {{"SvQMX", "1.0"}}, .release_files = {Program("SvQMX", "2.0")}});
  const std::optional<long> first = system.SvQmxPid();
  ASSERT_TRUE(first) << system.Log();
  ASSERT_TRUE(SvQmxSystem::WaitForEnd(*first, 60s)) << system.Log();
  ASSERT_TRUE(system.DsQmx().WaitForExit(60s).has_value()) << system.Log();
  ASSERT_TRUE(system.NextSvQmxPid(*first, 60s)) << system.Log();
  ASSERT_TRUE(system.WaitForStatus("WindowState=Start", 60s)) << system.Log();
  EXPECT_TRUE(Contains(system.InstalledList(), "SvQMX", "2.0"));
  EXPECT_EQ(fs::hard_link_count(system.Installation().Bin() / "SvQMX"), 1u);

  const std::string ready = "READY=1\nMAINPID=";
  EXPECT_EQ(manager.Receive(1s), ready + std::to_string(system.DsQmx().Pid()));
  const std::optional<std::string> again = manager.Receive(5s);
  ASSERT_TRUE(again && again->starts_with(ready)) << again.value_or("nothing");
  const std::string new_main = again->substr(ready.size());
  EXPECT_NE(new_main, std::to_string(system.DsQmx().Pid()));
  EXPECT_EQ(fs::read_symlink("/proc/" + new_main + "/exe").filename(), "DsQMX");
}

// A release published while the server runs: the control tool's update
// looks for it first, as the noon check does, and installs it.
TEST(SvQmxUpdateTest, TheUpdateCommandInstallsAReleasePublishedWhileRunning) {
  SvQmxSystem system;
  ASSERT_TRUE(system.WaitForStatus("WindowState=Start")) << system.Log();
  EXPECT_EQ(system.Control("update").value_or("").rfind("ERROR not offered", 0), 0u);

  system.PublishRelease({.release_files = {DataFile("forms.dat", "3.0", "published later")}});
  EXPECT_EQ(system.Control("update"), "OK");
  ASSERT_TRUE(system.WaitForStatus("ServerState=OK", 60s)) << system.Log();
  EXPECT_EQ(test::ReadTextFile(system.Installation().Root() / "Data" / "forms.dat"),
            "published later");
  EXPECT_TRUE(Contains(system.InstalledList(), "forms.dat", "3.0"));
}

TEST(SvQmxUpdateTest, WithoutAKeyNothingIsTrustedAndTheNoticeSaysWhy) {
  SvQmxSystem system(
      {.release_files = {DataFile("forms.dat", "2.0", "new forms")}, .update_key = false});
  ASSERT_TRUE(system.WaitForStatus("WindowState=UpdateUse")) << system.Log();
  EXPECT_TRUE(system.Noticed(
      "Tarvo - SERVER",
      "업데이트 서명 키(UpdatePublicKey)가 설정되지 않아 업데이트를 설치하지 않습니다."))
      << system.Log();
  EXPECT_FALSE(fs::exists(system.Installation().Root() / "Data" / "forms.dat"));
}

TEST_F(SvQmxUpdaterTest, OneFailedDownloadOfThreeLeavesTheOtherTwoInstalledAndRecorded) {
  const std::vector<ReleaseFile> files = {
      DataFile("a.dat", "2", "aaa"), DataFile("b.dat", "2", "bbb"), DataFile("c.dat", "2", "ccc")};
  SvQmxSystem system({.installed_files = Versions(files), .release_files = files});
  ASSERT_TRUE(system.WaitForStatus("WindowState=Start")) << system.Log();
  fs::remove(system.ReleaseFolder() / "Data" / "b.dat");

  const UpdaterRun run = RunUpdater(system, {HandOver(system, files)});
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_NE(run.output.find("업데이트에 실패한 파일이 존재합니다. 파일검사를 진행하세요."),
            std::string::npos)
      << run.output;
  const fs::path data = system.Installation().Root() / "Data";
  EXPECT_EQ(test::ReadTextFile(data / "a.dat"), "aaa");
  EXPECT_EQ(test::ReadTextFile(data / "c.dat"), "ccc");
  EXPECT_FALSE(fs::exists(data / "b.dat"));
  // The servers were not closed for data files: the message server was told
  // "Complete".
  EXPECT_TRUE(system.WaitForStatus("ServerState=OK"));
}

TEST_F(SvQmxUpdaterTest, AFileChangedAfterSigningIsRefusedAndNothingIsReplaced) {
  const std::vector<ReleaseFile> files = {DataFile("forms.dat", "2", "signed forms")};
  SvQmxSystem system({.installed_files = Versions(files), .release_files = files});
  ASSERT_TRUE(system.WaitForStatus("WindowState=Start")) << system.Log();
  const fs::path installed = system.Installation().Root() / "Data" / "forms.dat";
  test::WriteTextFile(installed, "old forms");
  test::WriteTextFile(system.ReleaseFolder() / "Data" / "forms.dat", "other forms");

  const UpdaterRun run = RunUpdater(system, {HandOver(system, files)});
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_NE(run.output.find("Data/forms.dat 파일을 받지 않았습니다."), std::string::npos)
      << run.output;
  EXPECT_EQ(test::ReadTextFile(installed), "old forms");
}

// The versions agree, but the installed file's size does not: the check
// fetches it again.
TEST_F(SvQmxUpdaterTest, TheFileCheckRepairsAFileWhoseSizeDiffers) {
  const std::vector<ReleaseFile> files = {DataFile("forms.dat", "2", "0123456789")};
  SvQmxSystem system({.installed_files = Versions(files), .release_files = files});
  ASSERT_TRUE(system.WaitForStatus("WindowState=Start")) << system.Log();
  const fs::path installed = system.Installation().Root() / "Data" / "forms.dat";
  test::WriteTextFile(installed, "01234");

  const UpdaterRun run = RunUpdater(system, {"--check"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(test::ReadTextFile(installed), "0123456789");
}

// A new DsQMX that does not start: the old files go back and the old DsQMX
// is started, which starts the message server again.
TEST_F(SvQmxUpdaterTest, AReplacedDatabaseServerThatDoesNotStartIsRolledBack) {
  const std::vector<ReleaseFile> files = {{.dir = "Bin",
                                           .name = "DsQMX",
                                           .version = "9.0",
                                           .content = "#!/bin/sh\nexit 3\n",
                                           .executable = true}};
  SvQmxSystem system({.installed_files = {{"DsQMX", "9.0"}}, .release_files = files});
  ASSERT_TRUE(system.WaitForStatus("WindowState=Start")) << system.Log();
  const std::optional<long> first = system.SvQmxPid();
  ASSERT_TRUE(first);

  const UpdaterRun run = RunUpdater(system, {HandOver(system, files), "--start-wait-ms", "3000"});
  EXPECT_TRUE(run.exit_code.has_value()) << run.output;
  const fs::path dsqmx = system.Installation().Bin() / "DsQMX";
  EXPECT_EQ(test::ReadTextFile(dsqmx), StagedProgram("DsQMX")) << run.output;
  ASSERT_TRUE(system.NextSvQmxPid(*first, 60s)) << run.output << system.Log();
  EXPECT_TRUE(system.WaitForStatus("ServerState=OK", 60s)) << system.Log();
}

}  // namespace
}  // namespace qmx::testing
