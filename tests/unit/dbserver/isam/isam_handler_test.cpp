// The reference store's handler class: rows of the store's declared types
// become memory-table fields, and a name it does not know answers ErrorDb.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/codepage.h"
#include "common/day_number.h"
#include "common/line_io.h"
#include "common/memory_table_stream.h"
#include "dbserver/runner/db_use_isam.h"
#include "sql/isam_store.h"
#include "sqlite_script.h"
#include "test_support.h"

namespace qmx {
namespace {

// Two rows go in through plain SQLite, out through the handler as a stream, and back into a
// MemoryTable. Locals are destroyed in reverse order, so the handler goes before the context and
// store it works on, and the folder goes last.
TEST(IsamHandler, RowsBecomeMemoryTableFieldsByDeclaredType) {
  const test::TempFolder data;
  test::RunSqliteScript(data.Path() / "ISAM.db",
          "create table tbl_sample (RECID integer primary key, code varchar(10), kind_code char(4),"
          " content text, hmf blob, grade integer, chk boolean, flag boolean, made date,"
          " at_time time, stamp datetime, rate real, odd geometry);"
          "insert into tbl_sample values (1, '법원', 'CI01', 'memo', X'00FF00', -7, 'Y', 1, "
          "'1899-12-30', '12:30:00',"
          " '2008-05-01 09:00:00', 0.5, 'x');"
          "insert into tbl_sample (RECID) values (2);");
  // kExisting needs the file to be there already, so the script has to run first.
  IsamStore store(data.Path() / "ISAM.db", IsamOpen::kExisting);
  DbServerContext context;
  context.temp_folder = data.Path();
  context.isam = &store;
  TDBUseIsam handler(context);

  const uint64_t size = handler.AppendQuerySection("select * from tbl_sample order by RECID");
  MemoryStream sent("");
  handler.Result().SendTo(sent);
  const std::string& file = sent.Output();
  // The section is the only one in the result, so its reported size has to equal the bytes sent. A
  // mismatch stops the test before the bytes are parsed.
  ASSERT_EQ(file.size(), size);
  const MemoryTable table = ReadMemoryTableStream(file);

  // RECID and the geometry column odd are selected but get no field, so field 0 is code. Text
  // fields keep the declared length, as 10 for varchar(10).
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
  // The length is given because the value starts with a zero byte, where a plain literal would
  // end.
  EXPECT_EQ(table.GetBlob(0, 3), std::string_view("\0\xFF\0", 3));
  EXPECT_EQ(table.GetInt(0, 4), -7);
  EXPECT_TRUE(table.GetBool(0, 5));
  EXPECT_TRUE(table.GetBool(0, 6));
  EXPECT_EQ(table.GetDate(0, 7), kDayNumber18991230);
  // 750 minutes, which is 45,000,000 milliseconds since midnight.
  EXPECT_EQ(table.GetTime(0, 8), (12 * 60 + 30) * 60 * 1000);
  EXPECT_EQ(table.GetDateTime(0, 9), ParseDateTimeText("2008-05-01 09:00:00"));
  EXPECT_EQ(table.GetDouble(0, 10), 0.5);
  // The second row was given only RECID, so its fields must be null, not zero, false or empty.
  for (size_t field = 0; field < table.FieldCount(); ++field) {
    EXPECT_TRUE(table.IsNull(1, field)) << table.Fields()[field].name;
  }
}

TEST(IsamHandler, UnknownOperationsAnswerErrorDb) {
  const test::TempFolder data;
  IsamStore store(data.Path() / "ISAM.db", IsamOpen::kCreate);
  DbServerContext context;
  context.temp_folder = data.Path();
  context.isam = &store;
  TDBUseIsam handler(context);
  // The failure is reported through the reply fields, not by an exception, and the result stays
  // without bytes.
  RunOperation(handler, "noSuchOperation", "UserId=kim\r\n");
  EXPECT_EQ(handler.ReplyCmd, "End");
  EXPECT_EQ(handler.ReplyStatus, "ErrorDb");
  EXPECT_EQ(handler.ReplyText, "");
  EXPECT_EQ(handler.Result().Size(), 0u);
}

}  // namespace
}  // namespace qmx
