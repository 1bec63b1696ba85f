// Removing cases through DsQMX over TCP: the rows that hang off them and the
// stored files of their documents go; rows of other cases stay.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/field_list.h"
#include "people_test_database.h"
#include "sql/sql_text.h"
#include "suit_test_rows.h"
#include "test_support.h"

namespace qmx::testing {
namespace {

// Every table that a removal cleans by case key, the case files included.
constexpr const char* kCaseTables[] = {"tbl_suits",        "tbl_suit_per",    "tbl_unch_fixed",
                                       "tbl_judg_fixed",   "tbl_proc_fixed",  "tbl_prepare_suit",
                                       "tbl_motion_suit",  "tbl_relate_suit", "tbl_view_status",
                                       "tbl_alert_status", "tbl_files_suit"};

class SuitsDeleteTest : public ::testing::Test {
 protected:
  // Stored files need the office database on this machine and a folder.
  SuitsDeleteTest()
      : db_("qmx_suits_delete",
            DsQmxSettings{.local_db = true,
                          .server = {{"UserFileFolder", folder_.Path().string()}}}) {}

  // A case with one row in every table that hangs off it, case files apart.
  void SeedCase(const std::string& key) {
    Seed(db_, "tbl_suits", {{"suit_key", key}});
    Seed(db_, "tbl_suit_per", {{"suit_per_key", key + "-per"}, {"suit_key", key}});
    Seed(db_, "tbl_unch_fixed", {{"unch_key", key + "-unch"}, {"suit_key", key}});
    Seed(db_, "tbl_judg_fixed", {{"judg_key", key + "-judg"}, {"suit_key", key}});
    Seed(db_, "tbl_proc_fixed", {{"proc_key", key + "-proc"}, {"suit_key", key}});
    Seed(db_, "tbl_prepare_suit", {{"prep_key", key + "-prep"}, {"suit_key", key}});
    Seed(db_, "tbl_motion_suit", {{"moti_key", key + "-moti"}, {"suit_key", key}});
    Seed(db_, "tbl_relate_suit", {{"rela_key", key + "-rela"}, {"suit_key", key}});
    Seed(db_, "tbl_view_status", {{"view_key", key + "-view"}, {"suit_key", key}});
    Seed(db_, "tbl_alert_status", {{"alert_key", key + "-alert"}, {"suit_key", key}});
  }
  // A case file row and, whatever it says, bytes under its name.
  void SeedFile(const std::string& key, const std::string& file_key, const char* exists) {
    Seed(db_, "tbl_files_suit", {{"file_key", file_key}, {"suit_key", key}, {"doc_exist", exists}});
    test::WriteTextFile(Stored(file_key), "bytes of " + file_key);
  }
  std::string Count(const char* table, const std::string& key) {
    const SqlParam params[] = {SqlParam::Text(key)};
    return db_.One("select count(*) from " + QuoteIdentifier(table) + " where suit_key = ?",
                   params);
  }
  std::filesystem::path Stored(const std::string& file_key) const {
    return folder_.Path() / file_key;
  }

  test::TempFolder folder_;
  PeopleTestDatabase db_;
};

TEST_F(SuitsDeleteTest, CasesGoWithTheirRowsAndStoredFiles) {
  SeedCase("s1");
  SeedFile("s1", "f1", "Y");
  SeedFile("s1", "f2", "Y");
  // Marked as without bytes: whatever lies under its name is not its own.
  SeedFile("s1", "f3", "N");
  SeedCase("s2");
  SeedFile("s2", "f4", "Y");
  // Another case's link to a removed case stays.
  Seed(db_, "tbl_relate_suit", {{"rela_key", "link"}, {"suit_key", "s2"}, {"rela_suit_key", "s1"}});

  FieldList keys;
  keys.AddLine("s1");
  keys.AddLine("not-a-case");
  const DbReply reply = db_.Call("delSuits", keys);
  ASSERT_TRUE(reply.Received()) << reply.failure;
  EXPECT_EQ(reply.Status(), "delSuits");
  EXPECT_TRUE(reply.ReplyText().Empty());
  for (const char* table : kCaseTables) {
    EXPECT_EQ(Count(table, "s1"), "0") << table;
    EXPECT_NE(Count(table, "s2"), "0") << table;
  }
  EXPECT_FALSE(std::filesystem::exists(Stored("f1")));
  EXPECT_FALSE(std::filesystem::exists(Stored("f2")));
  EXPECT_TRUE(std::filesystem::exists(Stored("f3")));
  EXPECT_TRUE(std::filesystem::exists(Stored("f4")));
  EXPECT_EQ(db_.One("select rela_suit_key from tbl_relate_suit where rela_key = 'link'"), "s1");
}

// A file row whose bytes are already gone does not stop the removal.
TEST_F(SuitsDeleteTest, AFileAlreadyGoneDoesNotStopTheRemoval) {
  SeedCase("s1");
  Seed(db_, "tbl_files_suit", {{"file_key", "gone"}, {"suit_key", "s1"}, {"doc_exist", "Y"}});
  SeedFile("s1", "kept-until-now", "Y");

  FieldList keys;
  keys.AddLine("s1");
  EXPECT_EQ(db_.Call("delSuits", keys).Status(), "delSuits");
  EXPECT_EQ(Count("tbl_files_suit", "s1"), "0");
  EXPECT_EQ(Count("tbl_suits", "s1"), "0");
  EXPECT_FALSE(std::filesystem::exists(Stored("kept-until-now")));
}

}  // namespace
}  // namespace qmx::testing
