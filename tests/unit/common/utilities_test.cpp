/*
 * Checks the small shared utilities: GUID texts, number formatting, finding processes by name,
 * starting programs and showing notices. The process tests work on the real system: they copy a
 * program under a unique name, start it, look it up and compare the answer with /proc, so they
 * need Linux. Notices are caught by a recorder installed for one scope, which is how the start
 * tests see whether a failure was reported.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "common/codepage.h"
#include "common/guid.h"
#include "common/notice.h"
#include "common/number_format.h"
#include "common/process_lookup.h"
#include "common/shell_start.h"
#include "platform/process.h"
#include "test_support.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;
using test::ReadTextFile;
using test::TempFolder;
using test::WriteTextFile;

// Changes only the letters a to z, whatever the locale, and leaves other bytes as they are.
std::string UpperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return text;
}

// The link /proc/self points to the pid of whichever process reads it, here the test itself.
long OwnPid() {
  return std::stol(fs::read_symlink("/proc/self").string());
}

// The parent's pid from /proc/<pid>/stat; the command name may hold spaces or
// parentheses, so the fields are counted after its closing one.
long ParentPid(long pid) {
  std::string stat = ReadTextFile("/proc/" + std::to_string(pid) + "/stat");
  // After the closing parenthesis come the state and then the parent's pid, so two reads reach it.
  // The search runs from the end because the name itself may hold a ")".
  std::istringstream fields(stat.substr(stat.rfind(')') + 1));
  std::string state;
  long parent = 0;
  fields >> state >> parent;
  return parent;
}

// A copy of sleep under a name no other process has, started in `folder`; the
// copy's path is returned once it runs.
fs::path StartUniqueSleeper(const fs::path& folder) {
  // Skips the opening brace of the GUID text and takes its first eight hex digits.
  std::string name = "qmxsleep" + NewGuidText().substr(1, 8);
  fs::path copy = folder / name;
  fs::copy_file("/bin/sleep", copy);
  fs::permissions(copy, fs::perms::owner_all);
  // Empty text means that the start succeeded. The copy sleeps for five seconds and then ends by
  // itself, so callers must look it up within that time and need not stop it.
  EXPECT_EQ(platform::StartProgram(name, {"5"}, folder.string()), "");
  return copy;
}

// Polls up to 200 times at 50 ms, about ten seconds, and returns as soon as the file exists. It
// says nothing about whether the file is complete, so the writer must make it appear in one step.
bool WaitForFile(const fs::path& path) {
  for (int i = 0; i < 200 && !fs::exists(path); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return fs::exists(path);
}

TEST(Guid, RegistryFormVersionFourAndUniqueAcrossThreads) {
  // The fixed 4 is the version digit, and the digit from 8, 9, A or B marks the variant. The
  // length of 38 is 32 digits, four hyphens and two braces.
  const std::regex form(
      "\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}");
  // All four lists exist before the threads start, and each thread appends to its own, so no lock
  // is needed and no list moves in memory.
  std::vector<std::vector<std::string>> made(4);
  std::vector<std::thread> threads;
  for (auto& texts : made) {
    threads.emplace_back([&texts] {
      for (int i = 0; i < 500; ++i) texts.push_back(NewGuidText());
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::set<std::string> unique;
  for (const auto& texts : made) {
    for (const std::string& text : texts) {
      EXPECT_EQ(text.size(), 38u);
      EXPECT_TRUE(std::regex_match(text, form)) << text;
      unique.insert(text);
    }
  }
  // 4 threads times 500 texts: a single duplicate would make the set smaller.
  EXPECT_EQ(unique.size(), 2000u);
}

TEST(NumberFormat, Amounts) {
  // From 1 upwards at most seven decimals are kept, and trailing zeros are dropped; below 1 more
  // digits survive, as 0.99999999 shows. Rounding must come before grouping, since 999.99999999
  // becomes 1,000 and gains a comma. Zero, negative and non-finite values give empty text.
  const std::pair<double, std::string> cases[] = {
      {0.5, "0.5"},
      {0.25, "0.25"},
      {0.1, "0.1"},
      {0.99999999, "0.99999999"},
      {1.0 / 3, "0.333333333333333"},
      {1000, "1,000"},
      {1, "1"},
      {1234.5, "1,234.5"},
      {1234.56789012, "1,234.5678901"},
      {1.99999999, "2"},        // rounds up into the integer part
      {999.99999999, "1,000"},  // and into a new group
      {1.00000006, "1.0000001"},
      {1.00000005, "1"},  // just below the half in binary,
      {1234567.1, "1,234,567.1"},
      {1e15, "1,000,000,000,000,000"},
      {0, ""},
      {-3, ""},
      {-0.5, ""},
      {std::nan(""), ""},
      {std::numeric_limits<double>::infinity(), ""},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatAmount(value), text) << value;
  // The greatest double has 309 digits before the point, which need (309 - 1) / 3 = 102 commas. A
  // fixed buffer sized for everyday amounts would not hold it.
  EXPECT_EQ(FormatAmount(std::numeric_limits<double>::max()).size(), 309u + 102u);
}

TEST(NumberFormat, Counts) {
  // Zero gives empty text, but negative counts are shown, unlike negative amounts. The least
  // 64-bit value has no positive counterpart in its type, so its sign cannot be removed by plain
  // negation.
  const std::pair<int64_t, std::string> cases[] = {
      {0, ""},
      {7, "7"},
      {999, "999"},
      {1000, "1,000"},
      {1234567, "1,234,567"},
      {-3, "-3"},
      {-1234, "-1,234"},
      {-123456, "-123,456"},
      {std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatCount(value), text) << value;
}

TEST(ProcessLookup, LastMatchWinsIgnoringCase) {
  // Entries 10 and 12 both match when case is ignored, and the later one wins. Entry 13 has one
  // more character and must not match, because the whole name is compared.
  const std::vector<platform::ProcessEntry> processes = {
      {10, "mysqld-nt.exe", "/opt/a/mysqld-nt.exe"},
      {11, "other", "/bin/other"},
      {12, "MySqld-NT.exe", "/opt/b/MySqld-NT.exe"},
      {13, "mysqld-nt.exe2", "/opt/c/mysqld-nt.exe2"},
  };
  FieldList result;
  FindProcessByExeName(result, "MYSQLD-NT.EXE", processes);
  EXPECT_EQ(result.Text(), "ProcessID=12\r\nPath=/opt/b/MySqld-NT.exe\r\n");

  FieldList none;
  FindProcessByExeName(none, "mysqld", processes);
  EXPECT_TRUE(none.Empty());
}

TEST(ProcessLookup, UnreadablePathOfTheLastMatchIsLeftOut) {
  const std::vector<platform::ProcessEntry> processes = {
      {20, "mariadbd", "/usr/sbin/mariadbd"},
      {21, "mariadbd", ""},
  };
  FieldList result;
  // The later process wins even without a path. The path of pid 20 must not be paired with pid 21.
  FindProcessByExeName(result, "mariadbd", processes);
  EXPECT_EQ(result.Text(), "ProcessID=21\r\n");
}

TEST(ProcessLookup, ListIncludesThisProcessWithItsPath) {
  const long pid = OwnPid();
  const fs::path exe = fs::read_symlink("/proc/self/exe");
  bool found = false;
  for (const platform::ProcessEntry& process : platform::ListProcesses()) {
    if (process.pid != pid) continue;
    found = true;
    EXPECT_EQ(process.exe_path, exe.string());
    EXPECT_EQ(process.exe_name, exe.filename().string());
  }
  EXPECT_TRUE(found);
}

// The test binary's own name is shared by other test runs on the machine, so
// a uniquely named program stands in for it.
TEST(ProcessLookup, FindsARunningProgramByItsNameInCapitals) {
  TempFolder folder;
  const fs::path copy = StartUniqueSleeper(folder.Path());
  FieldList result;
  // Without a list argument the lookup goes through the processes running now.
  FindProcessByExeName(result, UpperAscii(copy.filename().string()));
  EXPECT_EQ(result.Get("Path"), copy.string());
  ASSERT_FALSE(result.Get("ProcessID").empty());
  // Asks the system which file the found pid is running, so a wrong pid cannot pass with the right
  // path.
  EXPECT_EQ(fs::read_symlink("/proc/" + result.Get("ProcessID") + "/exe"), copy);
}

TEST(StartProgram, StartedProgramIsNotOurChild) {
  TempFolder folder;
  const fs::path copy = StartUniqueSleeper(folder.Path());
  FieldList result;
  FindProcessByExeName(result, copy.filename().string());
  // Stops the test here, since converting an empty pid to a number would throw.
  ASSERT_FALSE(result.Get("ProcessID").empty());
  // Handed to init or a subreaper: it can never become our zombie.
  EXPECT_NE(ParentPid(std::stol(result.Get("ProcessID"))), OwnPid());
}

TEST(StartProgram, ReportsAProgramThatCannotRun) {
  TempFolder folder;
  // Three separate causes, each of which must give a text: no such file, a file that is not a
  // program, and a good program with a missing start folder.
  EXPECT_NE(platform::StartProgram("absent", {}, folder.Path().string()), "");
  WriteTextFile(folder.Path() / "plain.txt", "not a program");
  EXPECT_NE(platform::StartProgram("plain.txt", {}, folder.Path().string()), "");
  EXPECT_NE(platform::StartProgram("/bin/true", {}, (folder.Path() / "no-folder").string()), "");
}

TEST(ShellStart, MissingProgramShowsTheNotice) {
  TempFolder folder;
  auto recorder = std::make_shared<RecordingNotice>();
  // Routes notices to the recorder for the rest of the scope, so the text can be checked instead
  // of being shown.
  ScopedNotice scoped(recorder);
  ShellStart("UpSvQMX", folder.Path().string(), "1 2 file.upt");
  const auto shown = recorder->Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].first, "Tarvo");
  EXPECT_EQ(shown[0].second,
            "\"UpSvQMX\"" + Ko(" 파일은 알수 없는 형식입니다. 직접 파일을 열어야 합니다."));
}

TEST(ShellStart, RunsTheProgramInItsFolderWithTheParameters) {
  TempFolder folder;
  const fs::path script = folder.Path() / "SvQMX";
  // The script writes to out.tmp and renames it only when it is complete. WaitForFile checks for
  // mere existence, so writing done.txt directly could let the test read half of it.
  WriteTextFile(script,
                "#!/bin/sh\n"
                "{ printf '%s|' \"$@\"; echo; pwd; } > out.tmp\n"
                "mv out.tmp done.txt\n");
  fs::permissions(script, fs::perms::owner_all);
  auto recorder = std::make_shared<RecordingNotice>();
  ScopedNotice scoped(recorder);
  // The two blanks before OK must not produce an empty parameter; the output would then show "||".
  ShellStart("SvQMX", folder.Path().string(), "ShowSv 4242  OK");
  ASSERT_TRUE(WaitForFile(folder.Path() / "done.txt"));
  // The folder is compared in canonical form, as the temporary path may lead through a symbolic
  // link.
  EXPECT_EQ(ReadTextFile(folder.Path() / "done.txt"),
            "ShowSv|4242|OK|\n" + fs::canonical(folder.Path()).string() + "\n");
  EXPECT_TRUE(recorder->Shown().empty());
}

TEST(Notice, HeadlessPrintsOneUtf8LineAndKeepsUnconvertibleBytes) {
  HeadlessNotice notice;
  testing::internal::CaptureStderr();
  // Carriage return and line feed each become a blank, hence the two blanks in the expected line.
  // Bytes that cannot be converted to UTF-8 are passed on unchanged rather than dropping the
  // message.
  notice.Show("Tarvo", Ko("서버를 시작합니다.") + "\r\nline two", NoticeIcon::kInformation);
  notice.Show(Ko("알림"), "bad \xFF\xFF bytes", NoticeIcon::kError);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[Tarvo] 서버를 시작합니다.  line two\n"
            "[알림] bad \xFF\xFF bytes\n");
}

TEST(Notice, ScopedRecorderCollectsFromAllThreadsAndIsRemovedAfterwards) {
  auto recorder = std::make_shared<RecordingNotice>();
  {
    ScopedNotice scoped(recorder);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([] {
        for (int i = 0; i < 50; ++i) ShowNotice("Tarvo", "text");
      });
    }
    // The threads must end while the recorder is still installed, or late notices would go
    // elsewhere. The count is then 4 times 50.
    for (std::thread& thread : threads) thread.join();
  }
  EXPECT_EQ(recorder->Shown().size(), 200u);
  testing::internal::CaptureStderr();
  // With the scope closed, the notice goes to standard error again and the recorder's count stays
  // at 200.
  ShowNotice("Tarvo", "after");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Tarvo] after\n");
  EXPECT_EQ(recorder->Shown().size(), 200u);
}

}  // namespace
}  // namespace qmx
