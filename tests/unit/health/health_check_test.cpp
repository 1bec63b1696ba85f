/*
 * Exercises the health checks from single results up to the command line. The backup test creates
 * folders on disk and passes in a fixed clock, so its ages do not shift with the day it runs; the
 * disk test steers the outcome through the threshold instead, since real free space varies.
 * Hand-made results then go through the exit code and the printed report, and the last test covers
 * argument parsing and the usage error path.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "admin/backup_folder.h"
#include "admin/backup_manifest.h"
#include "health/health_checks.h"
#include "health/health_command.h"
#include "health/health_result.h"
#include "test_support.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Arguments = std::vector<std::string_view>;

constexpr std::time_t kNow = 1'797'398'400;  // 2026-12-16T05:20:00Z
constexpr std::time_t kHour = 3600;

std::string IsoTime(std::time_t when) {
  // The size of the literal includes its terminating zero: 20 characters plus one make 21 bytes,
  // exactly what strftime needs. A shorter buffer would make it return 0 and leave the text
  // unspecified.
  char text[sizeof "2000-01-01T00:00:00Z"];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&when));
  return text;
}

// A nightly backup folder taken at `when`; without its manifest it is one
// that did not finish.
void AddBackup(const fs::path& parent, std::time_t when, bool finished) {
  const fs::path folder = parent / NightlyBackupName(when);
  fs::create_directories(folder);
  if (finished) {
    // The entry list is empty because the presence of the manifest alone has to mark the folder as
    // finished here.
    test::WriteTextFile(folder / kBackupManifestName,
                        BackupManifestText({.created = IsoTime(when),
                                            .office_database = "dataqmb",
                                            .versions = "",
                                            .entries = {}}));
  }
}

TEST(HealthBackupsTest, NewestFinishedBackupAgainstTheMaximumAge) {
  struct Backup {
    std::time_t hours_ago;
    bool finished;
  };
  // detail_part only has to occur somewhere in the detail, as the rest can hold a temporary path
  // that differs from run to run.
  struct Case {
    const char* name;
    bool folder_set;
    std::vector<Backup> backups;
    HealthLevel level;
    std::string detail_part;
  };
  // The limit is 36 hours. Ages 50 and 2 give a newest age of 2, which passes; the older one comes
  // first so that taking the first folder would fail. An unfinished folder 1 hour old must not
  // hide that the newest finished one is 40 hours old.
  const Case cases[] = {
      {"no folder set", false, {}, HealthLevel::kOk, "no BackupFolder set, not checked"},
      {"no backup", true, {}, HealthLevel::kWarning, "no finished backup in "},
      {"fresh", true, {{50, true}, {2, true}}, HealthLevel::kOk, "newest backup 2 h old: "},
      {"too old", true, {{40, true}}, HealthLevel::kWarning, "older than BackupMaxAgeHours 36"},
      {"unfinished ignored",
       true,
       {{40, true}, {1, false}},
       HealthLevel::kWarning,
       "newest backup 40 h old: "},
      {"only unfinished", true, {{1, false}}, HealthLevel::kWarning, "no finished backup in "},
  };
  for (const Case& c : cases) {
    // Each case gets its own folder; otherwise the 2-hour backup of one row would still be the
    // newest in later rows.
    test::TempFolder folder;
    for (const Backup& backup : c.backups) {
      AddBackup(folder.Path(), kNow - backup.hours_ago * kHour, backup.finished);
    }
    const HealthResult result =
        CheckNightlyBackups(c.folder_set ? folder.Path().string() : "", 36, kNow);
    EXPECT_EQ(result.name, "Backups") << c.name;
    EXPECT_EQ(result.level, c.level) << c.name << ": " << result.detail;
    EXPECT_NE(result.detail.find(c.detail_part), std::string::npos)
        << c.name << ": " << result.detail;
  }
  // A folder that is set but does not exist warns, while an unset one passes.
  EXPECT_EQ(CheckNightlyBackups("/nonexistent/qmx-backups", 36, kNow).level, HealthLevel::kWarning);
}

TEST(HealthDiskTest, FreeSpaceAgainstTheThreshold) {
  test::TempFolder folder;
  // No amount of free space is below 0, so this passes even on a full disk.
  const HealthResult any = CheckFreeSpace("Disk Temp", folder.Path(), 0);
  EXPECT_EQ(any.level, HealthLevel::kOk) << any.detail;
  EXPECT_NE(any.detail.find(" MB free in " + folder.Path().string()), std::string::npos);

  // 2^40 MB at 2^20 bytes each is 2^60 bytes, more than a test machine has free, yet it still fits
  // 64 bits. The operand must be 64 bits wide, as a 32-bit int cannot be shifted by 40.
  const uint64_t exbibyte_in_mb = uint64_t{1} << 40;
  const HealthResult short_of_room = CheckFreeSpace("Disk Temp", folder.Path(), exbibyte_in_mb);
  EXPECT_EQ(short_of_room.level, HealthLevel::kWarning);
  EXPECT_NE(short_of_room.detail.find("below MinFreeDiskMB"), std::string::npos);

  // The threshold of 0 rules out a shortage, so the warning can only come from the missing path.
  const HealthResult missing = CheckFreeSpace("Disk UserFile", folder.Path() / "gone", 0);
  EXPECT_EQ(missing.level, HealthLevel::kWarning);
  EXPECT_EQ(missing.detail, (folder.Path() / "gone").string() + " is missing");
}

TEST(HealthResultTest, ExitCodeIsTheWorstResult) {
  const HealthResult ok{HealthLevel::kOk, "DsQMX", "fine"};
  const HealthResult warning{HealthLevel::kWarning, "Backups", "old"};
  const HealthResult critical{HealthLevel::kCritical, "MariaDB", "down"};
  struct Case {
    std::vector<HealthResult> results;
    int exit_code;
  };
  // The critical result stands first in one row and last in another, so neither the first nor the
  // last entry may decide. An empty list counts as healthy.
  const Case cases[] = {
      {{}, kHealthOk},
      {{ok, ok}, kHealthOk},
      {{ok, warning, ok}, kHealthWarning},
      {{critical, warning, ok}, kHealthCritical},
      {{warning, critical}, kHealthCritical},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HealthExitCode(c.results), c.exit_code) << c.results.size();
  }
}

TEST(HealthResultTest, PrintsOneLinePerCheck) {
  const std::vector<HealthResult> results = {
      {HealthLevel::kOk, "DsQMX", "127.0.0.1:6719 answered in 3 ms"},
      {HealthLevel::kCritical, "MariaDB", "refused\nsecond line"},
  };
  // The line break inside the second detail must come out as a backslash and an n, or one check
  // would take up two lines.
  std::ostringstream out;
  EXPECT_EQ(ReportHealth(results, out), kHealthCritical);
  EXPECT_EQ(out.str(),
            "OK DsQMX: 127.0.0.1:6719 answered in 3 ms\n"
            "CRITICAL MariaDB: refused\\nsecond line\n");
}

TEST(HealthCommandTest, ArgumentsAndUsageErrors) {
  // The option may stand before the command word, whose case does not matter.
  EXPECT_EQ(ParseHealthArguments(Arguments{"--timeout", "5", "HEALTH"}).timeout, 5s);
  EXPECT_EQ(ParseHealthArguments(Arguments{"health"}).timeout, 10s);
  EXPECT_TRUE(ParseHealthArguments(Arguments{"health", "--help"}).help);

  // Both 0 and 3601 lie outside the accepted seconds, and "5s" fails although it starts with a
  // number. The last row has a valid option but no command word.
  const std::vector<Arguments> bad = {
      {"health", "--timeout"},       {"health", "--timeout", "0"}, {"health", "--timeout", "3601"},
      {"health", "--timeout", "5s"}, {"health", "status"},         {"health", "health"},
      {"health", "--handle", "5"},   {"--timeout", "5"},
  };
  for (const Arguments& arguments : bad) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunHealthCheck(arguments, out, err), kHealthUsage) << arguments.size();
    // Usage goes to the error stream only, so a script reading the normal output gets no stray
    // text.
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("usage: qmxctl health"), std::string::npos);
  }
}

}  // namespace
}  // namespace qmx
