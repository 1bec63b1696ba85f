/*
 * Saves files before an installation replaces them and puts them back on demand, working on real
 * files in a temporary folder. The order is Begin, then Keep for each target before it is
 * overwritten, then Restore. The saved state lives in Temp/Rollback: copies under files, and a
 * journal whose first line tells whether a local list existed, followed by one line per target,
 * replaced or added. Restore removes the folder when done; a journal it cannot accept makes it
 * throw before it changes a file.
 */
#include "updater/installation_backup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "test_support.h"

namespace qmx::up {
namespace {

namespace fs = std::filesystem;

// The two modes differ in the execute bit, so a restore that brought back only the content would
// be noticed.
constexpr fs::perms kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;
constexpr fs::perms kOwnerProgram = fs::perms::owner_all;

class InstallationBackupTest : public ::testing::Test {
 protected:
  // The installation sits one level below the temporary folder, so a path outside the installation
  // can still lie within that folder.
  InstallationBackupTest() : root_(folder_.Path() / "installation"), backup_(root_) {
    for (const char* sub : {"Bin", "Data", "Temp", "Set"}) fs::create_directories(root_ / sub);
  }

  // The mode is set outright, so it does not depend on the umask or on a file that was there
  // before.
  void Put(const fs::path& relative, const std::string& content, fs::perms mode) const {
    test::WriteTextFile(root_ / relative, content);
    fs::permissions(root_ / relative, mode);
  }
  std::string Read(const fs::path& relative) const { return test::ReadTextFile(root_ / relative); }
  fs::perms Mode(const fs::path& relative) const {
    return fs::status(root_ / relative).permissions();
  }
  fs::path Rollback() const { return root_ / "Temp" / "Rollback"; }

  // Declaration order matters: root_ is built from folder_, and backup_ from root_.
  test::TempFolder folder_;
  fs::path root_;
  InstallationBackup backup_;
};

TEST_F(InstallationBackupTest, RestorePutsBackTheFilesAndTheListAsTheyWere) {
  Put("Data/QMX.SV", "old list", kOwnerOnly);
  Put("Bin/SvQMX", "old program", kOwnerProgram);
  Put("Set/Office.ini", "old settings", kOwnerOnly);
  backup_.Begin();
  backup_.Keep(root_ / "Bin/SvQMX");
  backup_.Keep(root_ / "Set/Office.ini");
  // DsQMX does not exist yet, so there is nothing to copy; the target is only noted, and Restore
  // deletes the file added later.
  backup_.Keep(root_ / "Bin/DsQMX");
  // Contents and modes both change here, and so does the list, although it was never passed to
  // Keep.
  Put("Bin/SvQMX", "new program", kOwnerOnly);
  Put("Set/Office.ini", "new settings", kOwnerProgram);
  Put("Bin/DsQMX", "added program", kOwnerProgram);
  Put("Data/QMX.SV", "new list", kOwnerOnly);
  ASSERT_TRUE(backup_.Exists());
  EXPECT_EQ(backup_.KeptPaths(),
            (std::vector<fs::path>{"Bin/SvQMX", "Set/Office.ini", "Bin/DsQMX"}));

  backup_.Restore();

  EXPECT_EQ(Read("Bin/SvQMX"), "old program");
  EXPECT_EQ(Mode("Bin/SvQMX"), kOwnerProgram);
  EXPECT_EQ(Read("Set/Office.ini"), "old settings");
  EXPECT_EQ(Mode("Set/Office.ini"), kOwnerOnly);
  EXPECT_FALSE(fs::exists(root_ / "Bin/DsQMX"));
  EXPECT_EQ(Read("Data/QMX.SV"), "old list");
  EXPECT_FALSE(fs::exists(Rollback()));
  EXPECT_FALSE(backup_.Exists());
}

TEST_F(InstallationBackupTest, RestoreRemovesAListThatDidNotExistBefore) {
  Put("Bin/SvQMX", "old program", kOwnerProgram);
  backup_.Begin();
  backup_.Keep(root_ / "Bin/SvQMX");
  Put("Bin/SvQMX", "new program", kOwnerProgram);
  // There was no list before the installation, so undoing it means deleting this one.
  Put("Data/QMX.SV", "new list", kOwnerOnly);

  backup_.Restore();

  EXPECT_EQ(Read("Bin/SvQMX"), "old program");
  EXPECT_FALSE(fs::exists(root_ / "Data/QMX.SV"));
}

TEST_F(InstallationBackupTest, KeepingATargetAgainKeepsItsFirstContent) {
  Put("Bin/SvQMX", "first", kOwnerProgram);
  backup_.Begin();
  backup_.Keep(root_ / "Bin/SvQMX");
  Put("Bin/SvQMX", "second", kOwnerProgram);
  // The target is already kept; saving it again would put the second content over the first, and
  // the original would be lost.
  backup_.Keep(root_ / "Bin/SvQMX");
  Put("Bin/SvQMX", "third", kOwnerProgram);
  EXPECT_EQ(backup_.KeptPaths(), std::vector<fs::path>{"Bin/SvQMX"});

  backup_.Restore();

  EXPECT_EQ(Read("Bin/SvQMX"), "first");
}

TEST_F(InstallationBackupTest, BeginForgetsTheEarlierBackup) {
  Put("Bin/SvQMX", "first installation's", kOwnerProgram);
  backup_.Begin();
  backup_.Keep(root_ / "Bin/SvQMX");
  Put("Bin/SvQMX", "second installation's", kOwnerProgram);

  backup_.Begin();

  // Begin only clears; a backup exists again once something has been kept.
  EXPECT_FALSE(backup_.Exists());
  EXPECT_TRUE(backup_.KeptPaths().empty());
  EXPECT_FALSE(fs::exists(Rollback() / "files"));
}

TEST_F(InstallationBackupTest, RestoreWithoutABackupThrows) {
  Put("Data/QMX.SV", "list", kOwnerOnly);

  EXPECT_FALSE(backup_.Exists());
  EXPECT_THROW(backup_.Restore(), std::runtime_error);
  // Without a backup, a list that is present must not be mistaken for one the installation added.
  EXPECT_EQ(Read("Data/QMX.SV"), "list");
}

TEST_F(InstallationBackupTest, KeepRefusesTargetsOutsideTheInstallation) {
  backup_.Begin();
  // In turn: a neighbour of the installation, an absolute path elsewhere, a path that leaves
  // through Bin, the installation folder itself, and the backup's own journal.
  for (const fs::path& target :
       {root_ / ".." / "outside", fs::path("/etc/passwd"), root_ / "Bin" / ".." / ".." / "outside",
        root_, root_ / "Temp" / "Rollback" / "journal"}) {
    SCOPED_TRACE(target);
    EXPECT_THROW(backup_.Keep(target), std::invalid_argument);
  }
  EXPECT_TRUE(backup_.KeptPaths().empty());
}

TEST_F(InstallationBackupTest, CreatesItsFilesAndFoldersForTheOwnerOnly) {
  constexpr fs::perms kShared = fs::perms::group_all | fs::perms::others_all;
  Put("Data/QMX.SV", "list", kOwnerOnly | fs::perms::group_read | fs::perms::others_read);
  fs::create_directories(root_ / "Bin/Plugins");
  Put("Bin/Plugins/Report", "program", kOwnerProgram | fs::perms::group_exec);
  backup_.Begin();
  // The source grants the group a bit that the copy must drop, while the owner's execute bit has
  // to survive in the copy, since the journal lines carry no mode.
  backup_.Keep(root_ / "Bin/Plugins/Report");

  EXPECT_EQ(fs::status(Rollback()).permissions(), kOwnerProgram);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Rollback())) {
    SCOPED_TRACE(entry.path());
    EXPECT_EQ(entry.status().permissions() & kShared, fs::perms::none);
  }
  EXPECT_EQ(fs::status(Rollback() / "files/Bin/Plugins/Report").permissions(), kOwnerProgram);
}

// Each journal starts with an entry that is fine, so that a Restore that
// began before checking the rest would show in the replaced file.
class DamagedJournalTest : public InstallationBackupTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(DamagedJournalTest, RestoreRefusesItAndChangesNothing) {
  Put("Bin/SvQMX", "old program", kOwnerProgram);
  Put("Bin/Other", "other program", kOwnerProgram);
  test::WriteTextFile(folder_.Path() / "outside", "outside");
  backup_.Begin();
  backup_.Keep(root_ / "Bin/SvQMX");
  Put("Bin/SvQMX", "new program", kOwnerProgram);
  const std::string journal = GetParam();
  test::WriteTextFile(Rollback() / "journal", journal);

  EXPECT_THROW(backup_.Restore(), std::runtime_error);

  EXPECT_EQ(Read("Bin/SvQMX"), "new program");
  EXPECT_EQ(Read("Bin/Other"), "other program");
  EXPECT_TRUE(fs::exists(folder_.Path() / "outside"));
  EXPECT_EQ(test::ReadTextFile(Rollback() / "journal"), journal);
  EXPECT_TRUE(backup_.Exists());
}

// In turn: an unknown word, a path leading outside, one leaving through Bin, an absolute path, a
// replaced file with no saved copy, an entry without a path, a list that was never saved, and a
// missing first line.
INSTANTIATE_TEST_SUITE_P(InstallationBackup, DamagedJournalTest,
                         ::testing::Values("no-list\nreplaced Bin/SvQMX\nmoved Bin/Other\n",
                                           "no-list\nreplaced Bin/SvQMX\nadded ../outside\n",
                                           "no-list\nreplaced Bin/SvQMX\nadded Bin/../../outside\n",
                                           "no-list\nreplaced Bin/SvQMX\nadded /etc/passwd\n",
                                           "no-list\nreplaced Bin/SvQMX\nreplaced Bin/Other\n",
                                           "no-list\nreplaced Bin/SvQMX\nadded\n",
                                           "list\nreplaced Bin/SvQMX\n", "replaced Bin/SvQMX\n"));

}  // namespace
}  // namespace qmx::up
