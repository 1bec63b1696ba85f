/*
 * Checks how the office folders are found: the data folder from the settings or the database
 * server's command line, the server process by name, and the user file folder beneath the data
 * folder. Process lists and argument lists are passed in as plain values, so most cases need no
 * running server.
 */
#include "office/office_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/window_endpoint.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

TEST(OfficeFolders, DataDirArgument) {
  struct Case {
    std::vector<std::string> arguments;
    std::string expected;
  };
  // Both the joined and the two-argument form count. A --datadir at the end has no value and gives
  // an empty result, and --datadirs must not pass as a prefix match.
  const std::vector<Case> cases = {
      {{"/usr/sbin/mariadbd", "--datadir=/srv/db", "--port=3306"}, "/srv/db"},
      {{"mysqld", "--port=1", "--datadir", "/srv/db2"}, "/srv/db2"},
      {{"mysqld", "--datadir"}, ""},
      {{"mysqld", "--datadirs=/x"}, ""},
      {{"mysqld", "--basedir=/usr"}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DataDirArgument(c.arguments), c.expected) << ::testing::PrintToString(c.arguments);
  }
}

TEST(OfficeFolders, FirstRunningNameOfTheSettingWins) {
  const std::vector<platform::ProcessEntry> processes = {
      {10, "mysqld", "/usr/sbin/mysqld"},
      {20, "MariaDBd", "/usr/sbin/MariaDBd"},
      {30, "bash", "/bin/bash"},
  };
  struct Case {
    std::vector<std::string> names;
    std::optional<long> pid;
  };
  // The order of the names outranks the order of the processes: mariadbd before mysqld gives 20
  // although process 10 is listed first. Letter case is ignored on both sides.
  const std::vector<Case> cases = {
      {{"mariadbd", "mysqld"}, 20}, {{"mysqld", "mariadbd"}, 10}, {{"postgres", "MYSQLD"}, 10},
      {{"postgres"}, std::nullopt}, {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindMySqlServer(c.names, processes), c.pid) << ::testing::PrintToString(c.names);
  }
}

TEST(OfficeFolders, MySqlDataFolderPrefersTheSetting) {
  ServerSettings settings;
  settings.mysql_data_dir = "/srv/mysql";
  EXPECT_EQ(MySqlDataFolder(settings, platform::OwnWindowHandle()), fs::path("/srv/mysql"));
  settings.mysql_data_dir.clear();
  // Our own command line has no --datadir.
  EXPECT_EQ(MySqlDataFolder(settings, platform::OwnWindowHandle()), fs::path("/var/lib/mysql"));
}

TEST(OfficeFolders, UserFilesLieInTheOfficeDatabaseFolderUnlessTheSettingNamesOne) {
  ServerSettings settings;
  // Counts the calls of the callback, to show that it is used only while the setting is empty.
  int asked = 0;
  const auto data_folder = [&asked] {
    ++asked;
    return fs::path("/srv/db");
  };
  EXPECT_EQ(UserFileFolderBeside(settings, data_folder), fs::path("/srv/db/dataqmb/UserFile"));
  settings.user_file_folder = "/srv/files";
  EXPECT_EQ(UserFileFolderBeside(settings, data_folder), fs::path("/srv/files"));
  // A named folder needs no look at the server.
  EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace qmx
