/*
 * Checks how arguments become UpdaterOptions, which hand-over names are accepted, and where listed
 * files land in an installation. Bad arguments end in UpdaterUsageError, while names and folders
 * are refused by false or an empty optional. The tests create no folders; paths are only compared
 * under an invented root.
 */
#include "updater/updater_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "updater/installation_folders.h"

namespace qmx::up {
namespace {

using namespace std::chrono_literals;

struct ArgumentsCase {
  std::vector<std::string> args;
  platform::WindowHandle message_server;
  platform::WindowHandle database_server;
  std::string hand_over_name;
};

TEST(UpdaterOptions, ReadsTheHandOverAsTheMessageServerPassesIt) {
  // Unreadable handles give 0 rather than an error, so "12x" must not become 12. Blanks around the
  // name are dropped, and --headless takes no position: the 7 after it is still the first handle.
  const std::vector<ArgumentsCase> cases = {
      {{}, 0, 0, ""},
      {{"1234", "5678", " {A-B}.upt "}, 1234, 5678, "{A-B}.upt"},
      {{"12x", "-5"}, 0, 0, ""},
      {{"--headless", "7", "0", "x.upt"}, 7, 0, "x.upt"},
  };
  for (const ArgumentsCase& row : cases) {
    const UpdaterOptions options = ParseUpdaterOptions(row.args);
    EXPECT_EQ(options.message_server, row.message_server);
    EXPECT_EQ(options.database_server, row.database_server);
    EXPECT_EQ(options.hand_over_name, row.hand_over_name);
  }
}

TEST(UpdaterOptions, ReadsTheOptionsOfARunWithoutAWindow) {
  const UpdaterOptions options =
      ParseUpdaterOptions({"--check", "--server-wait-ms", "200", "--start-wait-ms", "50"});
  EXPECT_TRUE(options.check);
  EXPECT_EQ(options.timings.close_limit, 200ms);
  EXPECT_EQ(options.timings.start_limit, 50ms);
  // No argument names the step, so the parser supplies it; four such steps fill the close limit,
  // one the start limit.
  EXPECT_EQ(options.timings.wait_step, 50ms);
  EXPECT_TRUE(ParseUpdaterOptions({"--rollback"}).rollback);
  EXPECT_TRUE(ParseUpdaterOptions({"--help"}).help);
}

TEST(UpdaterOptions, RefusesWhatItCannotFollow) {
  // Unlike a bad handle, a bad wait throws: missing, zero, not a number, or the largest signed
  // 64-bit value, which would overflow in any unit finer than milliseconds. The last three rows
  // are a surplus fourth position, two modes at once, and a mode combined with a hand-over.
  const std::vector<std::vector<std::string>> refused = {{"--frobnicate"},
                                                         {"--server-wait-ms"},
                                                         {"--start-wait-ms", "0"},
                                                         {"--server-wait-ms", "x"},
                                                         {"--start-wait-ms", "9223372036854775807"},
                                                         {"1", "2", "x.upt", "4"},
                                                         {"--check", "--rollback"},
                                                         {"--check", "1", "2", "x.upt"}};
  for (const std::vector<std::string>& args : refused) {
    EXPECT_THROW(ParseUpdaterOptions(args), UpdaterUsageError) << args[0];
  }
}

TEST(UpdaterFolders, AcceptsOnlyBareHandOverNames) {
  for (const char* name : {"{6F9619FF-8B86-D011-B42D-00C04FC964FF}.upt", "x.upt"}) {
    EXPECT_TRUE(IsHandOverName(name)) << name;
  }
  // Something must precede the extension, and a lone dot is not enough; both kinds of slash are
  // refused.
  for (const char* name : {"", ".upt", "..upt", "../x.upt", "a/x.upt", "a\\x.upt", "x.up", "x"}) {
    EXPECT_FALSE(IsHandOverName(name)) << name;
  }
  EXPECT_TRUE(IsHandOverName(NewHandOverName()));
}

struct TargetCase {
  std::string dir;                    // UTF-8
  std::string name;                   // UTF-8
  std::optional<std::string> target;  // below the root
};

TUpFileItem Item(const std::string& dir, const std::string& name) {
  TUpFileItem item;
  item.uDir = Ko(dir);
  item.uFileName = Ko(name);
  return item;
}

TEST(UpdaterFolders, PlacesListedFilesOnlyBelowTheRoot) {
  const InstallationFolders folders("/srv/tarvo");
  // Subfolders belong in the folder, not the name, so "a/b" is refused although it would stay
  // below Bin.
  const std::vector<TargetCase> cases = {
      {"Bin", "DsQMX", "Bin/DsQMX"},
      {"", "QMX.ini", "QMX.ini"},
      {"Set/양식", "서식.dat", "Set/양식/서식.dat"},
      {"Bin", "../DsQMX", std::nullopt},
      {"Bin", "a/b", std::nullopt},
      {"Bin", "..", std::nullopt},
      {"Bin", "", std::nullopt},
      {"..", "x", std::nullopt},
      {"/etc", "x", std::nullopt},
      {"Bin/../..", "x", std::nullopt},
      {"Bin/", "x", std::nullopt},
      {"Bin\\..", "x", std::nullopt},
  };
  for (const TargetCase& row : cases) {
    const std::optional<std::filesystem::path> target = folders.TargetOf(Item(row.dir, row.name));
    if (row.target) {
      // Stops the test here, because the next line dereferences the optional.
      ASSERT_TRUE(target) << row.dir << " " << row.name;
      EXPECT_EQ(*target, std::filesystem::path("/srv/tarvo") / *row.target);
    } else {
      EXPECT_EQ(target, std::nullopt) << row.dir << " " << row.name;
    }
  }
  // The work copy goes straight into Temp whatever the listed folder, so ".." does no harm there;
  // the name is still checked.
  EXPECT_EQ(folders.WorkCopyOf(Item("..", "x")), std::filesystem::path("/srv/tarvo/Temp/x"));
  EXPECT_EQ(folders.WorkCopyOf(Item("", "../x")), std::nullopt);
}

}  // namespace
}  // namespace qmx::up
