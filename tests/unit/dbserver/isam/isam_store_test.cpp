/*
 * Exercises IsamStore on real SQLite files: opening and creating them, converting texts on the way
 * in and out, rolling back transactions, and serving a handler. Each test works in a temporary
 * folder of its own, so no rows carry over from one to the next. Tables are made through the store
 * itself or, for the declared-type test, by Install before the store opens. Results are read as
 * SqlResult rows, through FillFromQuery into a MemoryTable, or from the byte stream that
 * TDBUseIsam builds.
 */
#include "dbserver/isam/isam_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "common/codepage.h"
#include "common/day_number.h"
#include "common/line_io.h"
#include "common/memory_table_stream.h"
#include "dbserver/runner/db_use_isam.h"
#include "sql/fill_from_query.h"
#include "test_support.h"

namespace qmx {
namespace {

// The store's tables are installed with the system; here a test writes them
// with SQLite itself.
void Install(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  const int status = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  // SQLite leaves message null on success, and a null char pointer must not be streamed, hence the
  // empty text in its place.
  EXPECT_EQ(status, SQLITE_OK) << (message != nullptr ? message : "");
  // SQLite allocated the message, so SQLite's own free has to release it; a null pointer is fine
  // here.
  sqlite3_free(message);
  // Closing here means the store under test later opens the file with no other connection on it.
  sqlite3_close(db);
}

TEST(IsamStore, AMissingStoreIsCreatedEmpty) {
  const test::TempFolder data;
  const std::filesystem::path file = data.Path() / "ISAM.db";
  ASSERT_FALSE(std::filesystem::exists(file));
  IsamStore store(file, IsamOpen::kCreate);
  EXPECT_EQ(store.Path(), file);
  EXPECT_TRUE(std::filesystem::exists(file));
  // The mask keeps all permission bits and the comparison is exact, so any right for group or
  // others fails the test, not just a missing owner right.
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  MemoryTable table;
  FillFromQuery fill(table);
  // Counting the schema entries shows that creation adds no tables. A computed column has no
  // declared type, and its integer arrives as kLargeInt.
  store.Query("select count(*) as n from sqlite_master", {}, fill);
  ASSERT_EQ(table.RowCount(), 1u);
  EXPECT_EQ(table.Fields()[0].type, FieldType::kLargeInt);
  EXPECT_EQ(table.GetInt(0, 0), 0);
}

// kCreate makes the file but not its folder. kExisting must also leave nothing behind when it
// fails, since an empty file left there would let the next open succeed.
TEST(IsamStore, AStoreInAMissingFolderOrAMissingExistingOneCannotOpen) {
  const test::TempFolder data;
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
  // The explicit length keeps the zero byte and the byte after it; these bytes are not valid
  // UTF-8, so a text conversion could not pass them through unchanged.
  const std::string binary("\xB9\xFD\0\xFF", 4);
  const SqlParam row[] = {SqlParam::Text(Ko("법원")), SqlParam::Bytes(binary)};
  // Execute returns the number of rows it changed.
  EXPECT_EQ(store.Execute("insert into t values (?, ?)", row), 1u);

  // length() and typeof() run inside SQLite, so they show how the values are stored, not just that
  // they survive the round trip.
  const SqlResult read = store.Query("select name, hmf, length(name) as n, typeof(hmf) as k from t");
  ASSERT_EQ(read.rows.size(), 1u);
  EXPECT_EQ(read.rows[0][0], Ko("법원"));
  EXPECT_EQ(read.rows[0][1], binary);
  EXPECT_EQ(read.rows[0][2], "2");  // two characters, as SQLite counts UTF-8
  EXPECT_EQ(read.rows[0][3], "blob");

  // The search text is converted like the stored one; bound as raw code page 949 bytes it would
  // not match the UTF-8 in the table.
  const SqlParam search[] = {SqlParam::Text(Ko("법원"))};
  EXPECT_EQ(store.Query("select 1 from t where name = ?", search).rows.size(), 1u);
  // Bytes that are no code page 949 text raise an error instead of quietly matching no row.
  const SqlParam broken[] = {SqlParam::Text("\xFF\xFF")};
  EXPECT_THROW(store.Query("select 1 from t where name = ?", broken), IsamError);
  // The insert goes through, because the file can hold any UTF-8; the error comes when the text is
  // read back and has to be converted.
  store.Execute("insert into t (name) values ('\xF0\x9F\x98\x80')");  // no code page 949 form
  EXPECT_THROW(store.Query("select name from t"), IsamError);
}

// The inner blocks matter: a transaction ends when its object is destroyed. The first block ends
// without Commit, so its row 1 is undone; the second commits, so row 2 is the one left.
TEST(IsamStore, AnUncommittedTransactionLeavesNothing) {
  const test::TempFolder data;
  IsamStore store(data.Path() / "ISAM.db", IsamOpen::kCreate);
  store.Execute("create table t (n integer)");
  {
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
  EXPECT_EQ(rows.rows[0][0], "2");
}

TEST(IsamStore, RowsBecomeMemoryTableFieldsByDeclaredType) {
  const test::TempFolder data;
  // The literals reach SQLite as UTF-8 without passing through the store, so the code page 949
  // text expected below proves the conversion on reading.
  Install(data.Path() / "ISAM.db",
          "create table tbl_sample (RECID integer primary key, code varchar(10), kind_code char(4),"
          " content text, hmf blob, grade integer, chk boolean, flag boolean, made date,"
          " at_time time, stamp datetime, rate real, odd geometry);"
          "insert into tbl_sample values (1, '법원', 'CI01', 'memo', X'00FF00', -7, 'Y', 1, '1899-12-30', '12:30:00',"
              " '2008-05-01 09:00:00', 0.5, 'x');"
              "insert into tbl_sample (RECID) values (2);");
  IsamStore store(data.Path() / "ISAM.db", IsamOpen::kExisting);
  DbServerContext context;
  context.temp_folder = data.Path();
  context.isam = &store;
  TDBUseIsam handler(context);

  const uint64_t size = handler.AppendQuerySection("select * from tbl_sample order by RECID");
  MemoryStream sent("");
  handler.Result().SendTo(sent);
  const std::string& file = sent.Output();
  ASSERT_EQ(file.size(), size);
  const MemoryTable table = ReadMemoryTableStream(file);

  // Types follow the column declarations, not the stored values: chk holds 'Y' and flag holds 1,
  // yet both become kBoolean and read as true. RECID and odd yield no field.
  const std::vector<MemoryField> expected_fields = {
      {"code", FieldType::kText, 10},    {"kind_code", FieldType::kText, 4},
      {"content", FieldType::kMemo, 0},  {"hmf", FieldType::kBlob, 0},
      {"grade", FieldType::kInteger, 4}, {"chk", FieldType::kBoolean, 2},
      {"flag", FieldType::kBoolean, 2},  {"made", FieldType::kDate, 4},
      {"at_time", FieldType::kTime, 4},  {"stamp", FieldType::kDateTime, 8},
      {"rate", FieldType::kFloat, 8},
  };
  EXPECT_EQ(table.Fields(), expected_fields);
  ASSERT_EQ(table.RowCount(), 2u);
  EXPECT_EQ(table.GetText(0, 0), Ko("법원"));
  EXPECT_EQ(table.GetText(0, 1), "CI01");
  EXPECT_EQ(table.GetBlob(0, 3), std::string_view("\0\xFF\0", 3));
  EXPECT_EQ(table.GetInt(0, 4), -7);
  EXPECT_TRUE(table.GetBool(0, 5));
  EXPECT_TRUE(table.GetBool(0, 6));
  EXPECT_EQ(table.GetDate(0, 7), kDayNumber18991230);
  EXPECT_EQ(table.GetTime(0, 8), (12 * 60 + 30) * 60 * 1000);
  EXPECT_EQ(table.GetDateTime(0, 9), ParseDateTimeText("2008-05-01 09:00:00"));
  EXPECT_EQ(table.GetDouble(0, 10), 0.5);
  // Null has to survive the stream for each field type, including the fixed-size ones, where a
  // zero could be mistaken for a value.
  for (size_t field = 0; field < table.FieldCount(); ++field) {
    EXPECT_TRUE(table.IsNull(1, field)) << table.Fields()[field].name;
  }
}

TEST(IsamStore, UnknownOperationsAnswerErrorDb) {
  const test::TempFolder data;
  IsamStore store(data.Path() / "ISAM.db", IsamOpen::kCreate);
  DbServerContext context;
  context.temp_folder = data.Path();
  context.isam = &store;
  TDBUseIsam handler(context);
  // An unknown name still gets a full reply, End with ErrorDb, and no result section.
  RunOperation(handler, "noSuchOperation", "UserId=kim\r\n");
  EXPECT_EQ(handler.ReplyCmd, "End");
  EXPECT_EQ(handler.ReplyStatus, "ErrorDb");
  EXPECT_EQ(handler.ReplyText, "");
  EXPECT_EQ(handler.Result().Size(), 0u);
}

}  // namespace
}  // namespace qmx
