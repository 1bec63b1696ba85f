// Proves the private server and the client library carry Korean texts as
// code page 949 bytes unchanged, the way every operation will store them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/codepage.h"
#include "private_mariadb.h"

namespace qmx::testing {
namespace {

void Exec(MYSQL* db, const std::string& sql) {
  ASSERT_EQ(mysql_query(db, sql.c_str()), 0) << sql << ": " << mysql_error(db);
}

using Statement = std::unique_ptr<MYSQL_STMT, my_bool (*)(MYSQL_STMT*)>;

Statement Prepare(MYSQL* db, const std::string& sql) {
  Statement stmt(mysql_stmt_init(db), mysql_stmt_close);
  if (mysql_stmt_prepare(stmt.get(), sql.data(), sql.size()) != 0) {
    ADD_FAILURE() << sql << ": " << mysql_stmt_error(stmt.get());
  }
  return stmt;
}

TEST(PrivateMariaDb, ServerRunsWithTheOfficeSettings) {
  MysqlConnection db = ConnectAsRoot(LoadPrivateMariaDb());
  Exec(db.get(), "select @@character_set_server, @@lower_case_table_names, @@character_set_client");
  MYSQL_RES* result = mysql_store_result(db.get());
  ASSERT_NE(result, nullptr);
  MYSQL_ROW row = mysql_fetch_row(result);
  ASSERT_NE(row, nullptr);
  EXPECT_STREQ(row[0], "euckr");
  EXPECT_STREQ(row[1], "1");
  EXPECT_STREQ(row[2], "euckr");
  mysql_free_result(result);
}

TEST(PrivateMariaDb, KoreanTextRoundTripsByteForByteThroughBoundParameters) {
  MysqlConnection db = ConnectAsRoot(LoadPrivateMariaDb());
  Exec(db.get(), "create database if not exists codepage_probe");
  Exec(db.get(),
       "create or replace table codepage_probe.tbl_probe (id int primary key, name varchar(40))");

  // "똠" lies outside the 2,350 syllables of plain EUC-KR: only the code page
  // 949 extension holds it, which is what the desktop clients send.
  const std::vector<std::string> texts = {Ko("홍길동 변호사"), Ko("똠방각하"),
                                          Ko("사건 2026가합123")};
  Statement insert = Prepare(db.get(), "insert into codepage_probe.tbl_probe values (?, ?)");
  for (size_t i = 0; i < texts.size(); ++i) {
    int id = static_cast<int>(i);
    unsigned long length = texts[i].size();
    MYSQL_BIND bind[2];
    std::memset(bind, 0, sizeof bind);
    bind[0].buffer_type = MYSQL_TYPE_LONG;
    bind[0].buffer = &id;
    bind[1].buffer_type = MYSQL_TYPE_STRING;
    bind[1].buffer = const_cast<char*>(texts[i].data());
    bind[1].buffer_length = length;
    bind[1].length = &length;
    ASSERT_EQ(mysql_stmt_bind_param(insert.get(), bind), 0) << mysql_stmt_error(insert.get());
    ASSERT_EQ(mysql_stmt_execute(insert.get()), 0) << mysql_stmt_error(insert.get());
  }

  Exec(db.get(), "select id, name, char_length(name) from codepage_probe.tbl_probe order by id");
  MYSQL_RES* result = mysql_store_result(db.get());
  ASSERT_NE(result, nullptr);
  for (size_t i = 0; i < texts.size(); ++i) {
    MYSQL_ROW row = mysql_fetch_row(result);
    ASSERT_NE(row, nullptr);
    unsigned long* lengths = mysql_fetch_lengths(result);
    EXPECT_EQ(std::string(row[1], lengths[1]), texts[i]) << "row " << i;
    // The server sees characters, not bytes: each Korean letter counts once.
    EXPECT_EQ(std::stoul(row[2]), Cp949ToUtf16(texts[i]).size()) << "row " << i;
  }
  mysql_free_result(result);
  Exec(db.get(), "drop database codepage_probe");
}

}  // namespace
}  // namespace qmx::testing
