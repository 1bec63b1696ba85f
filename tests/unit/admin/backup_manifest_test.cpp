// The manifest of a backup folder and the check of a folder against it.
#include "admin/backup_manifest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "admin/admin_error.h"
#include "release/release_signature.h"
#include "test_support.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

// 64 lower-case hex digits, the shape of a SHA-256. The text tests need only the shape, since they
// hash no file.
const std::string kHash(64, 'a');

TEST(BackupManifest, ItsTextReadsBackAsTheSameManifest) {
  // The second entry covers the edges of the format: an empty file, and a path with spaces, which
  // must be read as everything after the size rather than as one word.
  const BackupManifest manifest{
      .created = "2026-12-16T02:40:00Z",
      .office_database = "dataqmb",
      .versions = "DsQMX=1.2.3 ISAM.db=7",
      .entries = {{kHash, 12, "database.sql"}, {std::string(64, '0'), 0, "UserFile/a b/c d.txt"}}};
  const std::string text = BackupManifestText(manifest);
  EXPECT_TRUE(text.starts_with("QMX-BACKUP 1\ncreated=2026-12-16T02:40:00Z\noffice-db=dataqmb\n"))
      << text;
  EXPECT_EQ(ParseBackupManifest(text), manifest);
}

TEST(BackupManifest, TextsThatAreNoManifestOrNameAPathOutsideAreRefused) {
  const std::string head = "QMX-BACKUP 1\ncreated=x\n";
  // Each text breaks one rule. An entry without its final newline counts as cut short, upper-case
  // hash digits are refused, and an unknown "name=" line is judged as a bad entry. In "a\r\n" the
  // carriage return belongs to the path, which is refused for it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "not a backup of qmx-admin"},
      {"QMX-BACKUP 2\n", "not a backup of qmx-admin"},
      {"qmx-backup 1\n", "not a backup of qmx-admin"},
      {head + kHash + " 1 database.sql", "cut short"},
      {head + kHash + " 1\n", "is not \"<sha256> <size> <path>\""},
      {head + kHash + "  database.sql\n", "is not \"<sha256> <size> <path>\""},
      {head + kHash + " -1 database.sql\n", "is not \"<sha256> <size> <path>\""},
      {head + kHash + " 1x database.sql\n", "is not \"<sha256> <size> <path>\""},
      {head + std::string(64, 'A') + " 1 database.sql\n", "is not \"<sha256> <size> <path>\""},
      {head + std::string(63, 'a') + " 1 database.sql\n", "is not \"<sha256> <size> <path>\""},
      {head + "unknown=1\n", "is not \"<sha256> <size> <path>\""},
      {head + kHash + " 1 ../database.sql\n", "outside the backup folder"},
      {head + kHash + " 1 /etc/passwd\n", "outside the backup folder"},
      {head + kHash + " 1 UserFile/../../x\n", "outside the backup folder"},
      {head + kHash + " 1 a\r\n", "outside the backup folder"},
      {head + kHash + " 1 a\n" + kHash + " 2 a\n", "twice"},
  };
  // Matching part of the message proves that a text was refused for its own fault and not for some
  // other one met earlier.
  for (const auto& [text, message] : cases) {
    try {
      ParseBackupManifest(text);
      ADD_FAILURE() << "accepted: " << ::testing::PrintToString(text);
    } catch (const AdminError& error) {
      EXPECT_EQ(error.kind, AdminFailure::kRefused);
      EXPECT_NE(std::string(error.what()).find(message), std::string::npos)
          << ::testing::PrintToString(text) << ": " << error.what();
    }
  }
}

TEST(BackupManifest, OnlyPlainRelativePathsAreSafe) {
  // Only a part that is exactly ".." climbs out of the folder; "..x" is an ordinary name, and
  // spaces are allowed.
  for (const char* path : {"database.sql", "UserFile/a/b.txt", "UserFile/..x", "a b/ c"})
    EXPECT_TRUE(IsSafeBackupPath(path)) << path;
  // Refused are absolute paths, empty, "." and ".." parts, even where "a/../b" would stay inside,
  // and control characters; a newline in a path would split its manifest line in two.
  for (const char* path :
       {"", "/a", "a/", "a//b", ".", "..", "a/./b", "a/../b", "../a", "a\nb", "a\tb", "a\x7f"}) {
    EXPECT_FALSE(IsSafeBackupPath(path)) << ::testing::PrintToString(path);
  }
}

// A whole backup folder, then one thing done to it and a word of the
// refusal that it must cause.
TEST(BackupManifest, AFolderIsAcceptedOnlyWhenItHoldsExactlyItsFiles) {
  // One change made to a finished backup, and a part of the error text it must cause; an empty
  // message means that the folder must still be accepted.
  struct Damage {
    std::function<void(const fs::path&)> apply;
    std::string message;
  };
  // "Alpha" has the same five bytes in length as "alpha", so only the hash can tell them apart,
  // while "alpha!" already differs in size. The symbolic link is refused although it points to a
  // listed file inside the folder.
  const std::vector<Damage> damages = {
      {[](const fs::path&) {}, ""},
      {[](const fs::path& f) { test::WriteTextFile(f / "UserFile/a.txt", "Alpha"); }, "changed"},
      {[](const fs::path& f) { test::WriteTextFile(f / "UserFile/a.txt", "alpha!"); }, "6 bytes"},
      {[](const fs::path& f) { fs::remove(f / "database.sql"); }, "lacks database.sql"},
      {[](const fs::path& f) { test::WriteTextFile(f / "UserFile/b", ""); }, "did not list"},
      {[](const fs::path& f) { fs::create_symlink("database.sql", f / "link"); }, "link"},
      {[](const fs::path& f) { fs::remove(f / kBackupManifestName); }, "not a finished backup"},
  };
  // Each damage gets a new folder, so that no earlier change can cause the refusal.
  for (const Damage& damage : damages) {
    test::TempFolder folder;
    fs::create_directory(folder.Path() / "UserFile");
    test::WriteTextFile(folder.Path() / "UserFile/a.txt", "alpha");
    test::WriteTextFile(folder.Path() / "database.sql", "create table t (a int);\n");
    BackupManifest manifest{
        .created = "now", .office_database = "dataqmb", .versions = "", .entries = {}};
    for (const char* path : {"UserFile/a.txt", "database.sql"})
      manifest.entries.push_back(DescribeFile(folder.Path(), path));
    // Guards the setup: with a wrong hash or size here, the damaged folders below would be refused
    // for the wrong reason.
    ASSERT_EQ(manifest.entries[0].sha256, Sha256Hex("alpha"));
    ASSERT_EQ(manifest.entries[0].size, 5u);
    // The manifest is written after the files are described and has no entry for itself, so the
    // undamaged case also shows that the check does not report it as an unlisted file.
    test::WriteTextFile(folder.Path() / kBackupManifestName, BackupManifestText(manifest));

    damage.apply(folder.Path());
    if (damage.message.empty()) {
      EXPECT_EQ(VerifyBackupFolder(folder.Path()), manifest);
      // Without this the undamaged folder would go on to the block below, where being accepted is
      // a failure.
      continue;
    }
    try {
      VerifyBackupFolder(folder.Path());
      ADD_FAILURE() << "accepted with " << damage.message;
    } catch (const AdminError& error) {
      EXPECT_EQ(error.kind, AdminFailure::kRefused);
      EXPECT_NE(std::string(error.what()).find(damage.message), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace qmx
