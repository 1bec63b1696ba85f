/*
 * Builds small data folders on disk and checks what InspectLocalDatabase concludes from them. The
 * start state depends on whether the case table's file exists, the user file folder on the setting
 * or, without one, on the data folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dbserver/server/local_database.h"
#include "platform/window_endpoint.h"
#include "test_support.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

TEST(DsQmxLocalDatabaseTest, StartStateAndUserFileFolder) {
  struct Case {
    const char* name;
    bool office_folder;        // dataqmb exists
    bool case_table;           // dataqmb/tbl_suits.frm exists
    const char* user_setting;  // UserFileFolder, relative to the test folder
    const char* state;
    const char* user_folder;  // relative to the test folder
    bool user_folder_made;
  };
  // State and user folder are decided independently. In the fourth row "files" is made although
  // there is no database; in the last the state is OK, yet "none/files" is not made because only
  // the last level is ever created and "none" is missing.
  const Case cases[] = {
      {"no office database", false, false, "", "DBCreateError", "data/dataqmb/UserFile", false},
      {"office folder only", true, false, "", "DBCreateError", "data/dataqmb/UserFile", true},
      {"case table", true, true, "", "OK", "data/dataqmb/UserFile", true},
      {"own user folder", false, false, "files", "DBCreateError", "files", true},
      {"own user folder, no parent", true, true, "none/files", "OK", "none/files", false},
  };
  for (const Case& c : cases) {
    test::TempFolder folder;
    fs::path data = folder.Path() / "data";
    fs::create_directory(data);
    if (c.office_folder) fs::create_directory(data / "dataqmb");
    if (c.case_table) test::WriteTextFile(data / "dataqmb" / "tbl_suits.frm", "frm");
    ServerSettings settings;
    settings.mysql_data_dir = data.string();
    if (*c.user_setting != '\0')
      settings.user_file_folder = (folder.Path() / c.user_setting).string();

    LocalDatabase local = InspectLocalDatabase(settings, platform::OwnWindowHandle());
    EXPECT_EQ(local.start_state, c.state) << c.name;
    EXPECT_EQ(local.data_folder, data) << c.name;
    EXPECT_EQ(local.user_file_folder, folder.Path() / c.user_folder) << c.name;
    EXPECT_EQ(fs::is_directory(folder.Path() / c.user_folder), c.user_folder_made) << c.name;
    // The inspection must not create dataqmb itself, not even as the parent of the default
    // UserFile.
    EXPECT_EQ(fs::exists(data / "dataqmb"), c.office_folder) << c.name;
  }
}

}  // namespace
}  // namespace qmx
