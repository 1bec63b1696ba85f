/*
 * Runs IsamStore against real SQLite files in temporary folders: opening and creating, the
 * conversion of texts on their way in and out, and transactions. Rows are read back both as a
 * SqlResult and through a FillFromQuery sink that fills a MemoryTable.
 */
#include "sql/isam_store.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/codepage.h"
#include "sql/fill_from_query.h"
#include "test_support.h"

namespace qmx {
namespace {

TEST(IsamStore, AMissingStoreIsCreatedEmpty) {
  const test::TempFolder data;
  const std::filesystem::path file = data.Path() / "ISAM.db";
  ASSERT_FALSE(std::filesystem::exists(file));
  IsamStore store(file, IsamOpen::kCreate);
  EXPECT_EQ(store.Path(), file);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  MemoryTable table;
  FillFromQuery fill(table);
  // A new database has no schema entries, so the count is 0, yet it still arrives as one row.
  store.Query("select count(*) as n from sqlite_master", {}, fill);
  ASSERT_EQ(table.RowCount(), 1u);
  EXPECT_EQ(table.Fields()[0].type, FieldType::kLargeInt);
  EXPECT_EQ(table.GetInt(0, 0), 0);
}

TEST(IsamStore, AStoreInAMissingFolderOrAMissingExistingOneCannotOpen) {
  const test::TempFolder data;
  // kCreate makes the file but not its folder, and kExisting must fail without leaving a new file
  // behind.
  EXPECT_THROW(IsamStore(data.Path() / "absent" / "ISAM.db", IsamOpen::kCreate), IsamError);
  EXPECT_THROW(IsamStore(data.Path() / "Soc.db", IsamOpen::kExisting), IsamError);
  EXPECT_FALSE(std::filesystem::exists(data.Path() / "Soc.db"));
}

// Inside the file texts are UTF-8, for SQLite's own functions and its shell;
// outside they are code page 949. Binary values are never converted.
TEST(IsamStore, TextsAreUtf8InsideAndBytesStayBytes) {
  const test::TempFolder data;
  const std::filesystem::path file = data.Path() / "ISAM.db";
  IsamStore store(file, IsamOpen::kCreate);
  store.Execute("create table t (name varchar(20), hmf blob)");
  // The length is given because the value contains a zero byte; without it the string would end
  // after two bytes.
  const std::string binary("\xB9\xFD\0\xFF", 4);
  const SqlParam row[] = {SqlParam::Text(Ko("법원")), SqlParam::Bytes(binary)};
  EXPECT_EQ(store.Execute("insert into t values (?, ?)", row), 1u);

  const SqlResult read =
      store.Query("select name, hmf, length(name) as n, typeof(hmf) as k from t");
  ASSERT_EQ(read.rows.size(), 1u);
  EXPECT_EQ(read.rows[0][0], Ko("법원"));
  EXPECT_EQ(read.rows[0][1], binary);
  EXPECT_EQ(read.rows[0][2], "2");  // two characters, as SQLite counts UTF-8
  EXPECT_EQ(read.rows[0][3], "blob");

  // A search value needs the same conversion as a stored one, or the comparison inside the file
  // would find nothing.
  const SqlParam search[] = {SqlParam::Text(Ko("법원"))};
  EXPECT_EQ(store.Query("select 1 from t where name = ?", search).rows.size(), 1u);
  // Bytes that cannot be converted are refused before the search, instead of quietly matching no
  // row.
  const SqlParam broken[] = {SqlParam::Text("\xFF\xFF")};
  EXPECT_THROW(store.Query("select 1 from t where name = ?", broken), IsamError);
  // The bytes stand in the statement itself, so the insert succeeds and the failure comes when the
  // row is read.
  store.Execute("insert into t (name) values ('\xF0\x9F\x98\x80')");  // no code page 949 form
  EXPECT_THROW(store.Query("select name from t"), IsamError);
}

TEST(IsamStore, AnUncommittedTransactionLeavesNothing) {
  const test::TempFolder data;
  IsamStore store(data.Path() / "ISAM.db", IsamOpen::kCreate);
  store.Execute("create table t (n integer)");
  {
    // Leaving the block without Commit undoes the insert, and the block ends this transaction
    // before the next one starts.
    IsamTransaction transaction(store);
    store.Execute("insert into t values (1)");
  }
  {
    IsamTransaction transaction(store);
    store.Execute("insert into t values (2)");
    transaction.Commit();
  }
  const SqlResult rows = store.Query("select n from t");
  ASSERT_EQ(rows.rows.size(), 1u);
  // Values come back as text, even from an integer column.
  EXPECT_EQ(rows.rows[0][0], "2");
}

}  // namespace
}  // namespace qmx
