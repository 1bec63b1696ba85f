// The first day of an office as the desktop client's set-up meets it over
// TCP: the office database is created through DsQMX, and the ordinary local
// account then reads the (still empty) user directory from it.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/field_list.h"
#include "common/memory_table_stream.h"
#include "dsqmx_under_test.h"
#include "private_mariadb.h"

namespace qmx::testing {
namespace {

constexpr const char* kLocalPassword = "tcp4821";

class DsQmxOfficeDatabaseTest : public ::testing::Test {
 protected:
  DsQmxOfficeDatabaseTest()
      : dsqmx_(
            DsQmxSettings{.server = {{"LocalUser", "opQMB"}, {"LocalPassword", kLocalPassword}}}),
        root_(ConnectAsRoot(dsqmx_.Server())) {}

  void SetUp() override {
    CleanUp();
    ASSERT_TRUE(dsqmx_.Start());
  }
  void TearDown() override {
    dsqmx_.Stop();
    CleanUp();
  }

  // No local account, no office database and no user-file folder inside it,
  // which would keep the server from dropping the database.
  void CleanUp() {
    ASSERT_EQ(mysql_query(root_.get(), "select @@datadir"), 0);
    MYSQL_RES* result = mysql_store_result(root_.get());
    const std::filesystem::path data_dir = mysql_fetch_row(result)[0];
    mysql_free_result(result);
    std::filesystem::remove_all(data_dir / "dataqmb" / "UserFile");
    for (const char* sql :
         {"drop user if exists 'opQMB'@'localhost'", "drop database if exists dataqmb"}) {
      ASSERT_EQ(mysql_query(root_.get(), sql), 0) << mysql_error(root_.get());
    }
  }

  DsQmxUnderTest dsqmx_;
  MysqlConnection root_;
};

TEST_F(DsQmxOfficeDatabaseTest, CreatedOfficeDatabaseAnswersWithAnEmptyUserSection) {
  FieldList create = FieldList::FromText(RootFields(""));
  create.Set("cust_code", "1001");
  DbReply created = Request(dsqmx_.Port(), RequestLine("DBCreate", "LocalCreate", create.Text()),
                            std::chrono::minutes(2));
  ASSERT_TRUE(created.Received()) << created.failure;
  EXPECT_EQ(created.Status(), "makeDataBase");
  EXPECT_EQ(created.fields.Get("FieldValue"), "LocalDb");

  // No session fields at all: the local account on dataqmb.
  DbReply users = Request(dsqmx_.Port(), RequestLine("DBUse", "getAllUserMdb", ""));
  ASSERT_TRUE(users.Received()) << users.failure;
  EXPECT_EQ(users.Status(), "getAllUserMdb");
  EXPECT_EQ(users.ReplyText().Get("User"), std::to_string(users.file.size()));
  const MemoryTable table = ReadMemoryTableStream(users.file);
  EXPECT_EQ(table.RowCount(), 0u);
  EXPECT_TRUE(table.FieldIndex("userId").has_value());

  // A second creation stops at the account, which exists now.
  DbReply again = Request(dsqmx_.Port(), RequestLine("DBCreate", "LocalCreate", create.Text()),
                          std::chrono::minutes(2));
  ASSERT_TRUE(again.Received()) << again.failure;
  EXPECT_EQ(again.Status(), "ErrorSQL");
  EXPECT_EQ(again.fields.Get("FieldValue"), "");
}

}  // namespace
}  // namespace qmx::testing
