// The command line of the backup and restore commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "admin/admin_error.h"
#include "admin/admin_options.h"

namespace qmx {
namespace {

// Unlike the operands of "user add", the folder is not converted to code page 949, and its "="
// does not turn it into an assignment: the path must reach the file system byte for byte. The
// option may also stand before the command.
TEST(BackupOptions, TheFolderIsTakenAsGivenAndOnlyRestoreTakesYes) {
  const std::vector<std::string> backup = {"--office-db", "office_2", "backup", "/srv/백업=1"};
  const AdminCommand command = ParseAdminCommand(backup);
  EXPECT_EQ(command.area, "backup");
  EXPECT_EQ(command.office_database, "office_2");
  EXPECT_EQ(command.operands, std::vector<std::string>{"/srv/백업=1"});
  EXPECT_FALSE(command.confirmed);

  const std::vector<std::string> restore = {"restore", "b", "--yes"};
  EXPECT_TRUE(ParseAdminCommand(restore).confirmed);

  // The whole word is the area; it takes neither an action nor a folder.
  const std::vector<std::string> nightly = {"backup-nightly"};
  EXPECT_EQ(ParseAdminCommand(nightly).area, "backup-nightly");

  // backup and restore need exactly one folder, and --yes is refused everywhere but with restore,
  // even for the plain backup.
  const std::vector<std::vector<std::string>> refused = {
      {"backup"},
      {"backup", "a", "b"},
      {"backup", "a", "--yes"},
      {"restore"},
      {"restore", "a", "--password"},
      {"office", "list", "--yes"},
      {"backup-nightly", "a"},
      {"backup-nightly", "--yes"},
  };
  for (const std::vector<std::string>& args : refused) {
    try {
      ParseAdminCommand(args);
      ADD_FAILURE() << "accepted: " << ::testing::PrintToString(args);
    } catch (const AdminError& error) {
      EXPECT_EQ(error.kind, AdminFailure::kUsage) << error.what();
    }
  }
}

}  // namespace
}  // namespace qmx
