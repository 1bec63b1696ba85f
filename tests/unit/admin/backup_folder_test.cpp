/*
 * Checks the two time formats of backups, the names of nightly folders and the times in a
 * manifest, against the same moment in Unix seconds, and that near misses of either are refused.
 */
#include "admin/backup_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace qmx {
namespace {

TEST(BackupFolderTest, NightlyNamesSortByTimeAndAreRecognised) {
  EXPECT_EQ(NightlyBackupName(0), "1970-01-01-000000");
  // 1,797,398,400 is 20,803 whole days, which end at 2026-12-16, plus 19,200 seconds, which are
  // 05:20:00 UTC.
  EXPECT_EQ(NightlyBackupName(1'797'398'400), "2026-12-16-052000");
  EXPECT_LT(NightlyBackupName(1'797'398'400), NightlyBackupName(1'797'398'401));
  EXPECT_TRUE(IsNightlyBackupName(NightlyBackupName(1'797'398'400)));
  // One digit too few or too many, a "T" or a letter is enough to be no nightly name.
  for (const char* other : {"", "keep-me", "2026-12-16", "2026-12-16-05200", "2026-12-16-0520000",
                            "2026-12-16T052000", "2026-1a-16-052000", "../12-16-052000"}) {
    EXPECT_FALSE(IsNightlyBackupName(other)) << other;
  }
}

TEST(BackupFolderTest, ManifestTimesAreUtc) {
  EXPECT_EQ(ParseBackupTime("2026-12-16T05:20:00Z"), 1'797'398'400);
  for (const char* malformed : {"", "2026-12-16", "2026-12-16T05:20:00", "2026-12-16T05:20:00Z+",
                                "2026-13-16T05:20:00Z", "yesterday"}) {
    EXPECT_EQ(ParseBackupTime(malformed), std::nullopt) << malformed;
  }
}

}  // namespace
}  // namespace qmx
