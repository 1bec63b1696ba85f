// Memory tables filled from real MariaDB results: every mapped column type,
// the columns left out, and values at the edges of their kinds.
#include "sql/fill_from_query.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/day_number.h"
#include "private_mariadb.h"
#include "sql/sql_text.h"

namespace qmx {
namespace {

// Runs real SELECTs through FillFromQuery, the row receiver handed to MySqlSession::Query, and
// checks the MemoryTable it leaves behind. Each test works in a database that SetUp creates afresh
// and TearDown drops, over the one session the fixture holds. The large test builds the expected
// table by hand with the same setters any caller has and lets ExpectSameTable compare the two. The
// smaller ones go through Fill and look at single fields, or expect QueryValueError and then use
// the same session again.
constexpr SqlFixed kDatabase = "qmx_fill";

class FillFromQueryTest : public ::testing::Test {
 protected:
  // The database is made only after connecting, so it is selected with "use" and not named in the
  // connection target. The drop comes first because a run that was broken off may have left the
  // database behind, and "create database" would then fail.
  void SetUp() override {
    const testing::PrivateMariaDb server = testing::LoadPrivateMariaDb();
    session_.Connect({server.host, server.port, "", "root", server.root_password, ""});
    session_.Execute("drop database if exists " + kDatabase);
    session_.Execute("create database " + kDatabase);
    session_.Execute("use " + kDatabase);
  }
  void TearDown() override { session_.Execute("drop database if exists " + kDatabase); }

  // The receiver writes into the local table while Query runs. If a value is rejected, the
  // exception passes through here and the partly filled table is lost with it, so callers see a
  // complete table or none.
  MemoryTable Fill(const SqlText& sql) {
    MemoryTable table;
    FillFromQuery fill(table);
    session_.Query(sql, {}, fill);
    return table;
  }

  MySqlSession session_;
};

// Compares value by value, so that a difference names its row and field.
void ExpectSameTable(const MemoryTable& actual, const MemoryTable& expected) {
  // The field counts must agree before the loops index both tables with the same f. A failed
  // ASSERT returns from this helper only, not from the test that called it, so a caller that goes
  // on to read cells needs its own check.
  ASSERT_EQ(actual.Fields().size(), expected.Fields().size());
  for (size_t f = 0; f < expected.FieldCount(); ++f) {
    const MemoryField& want = expected.Fields()[f];
    const MemoryField& got = actual.Fields()[f];
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.type, want.type) << want.name;
    EXPECT_EQ(got.size, want.size) << want.name;
  }
  // Guards the row indexes below in the same way. Rows are matched by position, so the query under
  // test needs a fixed order.
  ASSERT_EQ(actual.RowCount(), expected.RowCount());
  for (size_t row = 0; row < expected.RowCount(); ++row) {
    for (size_t f = 0; f < expected.FieldCount(); ++f) {
      const std::string& name = expected.Fields()[f].name;
      EXPECT_EQ(actual.IsNull(row, f), expected.IsNull(row, f)) << "row " << row << " " << name;
      EXPECT_EQ(actual.RawValue(row, f), expected.RawValue(row, f)) << "row " << row << " " << name;
    }
  }
}

TEST_F(FillFromQueryTest, EveryMappedColumnTypeAndItsValues) {
  // RecId, t_bit, t_geom, t_varbinary and t_decimal are the columns the expected table lacks,
  // which leaves 23 fields of 28 columns. RecId is an int like t_int, so its type cannot be what
  // keeps it out. t_stamp is declared null so that rows that don't set it hold null.
  session_.Execute(
      "create table tbl_every (id int not null primary key, RecId int,"
      " t_tiny tinyint, t_small smallint, t_small_u smallint unsigned, t_medium mediumint,"
      " t_int int, t_int_u int unsigned, t_big bigint, t_float float, t_double double,"
      " t_date date, t_time time, t_datetime datetime, t_datetime3 datetime(3),"
      " t_stamp timestamp null, t_varchar varchar(50), t_char char(10), t_text text,"
      " t_mediumtext mediumtext, t_blob blob, t_longblob longblob, t_yn enum('Y','N'),"
      " t_abc enum('A','BC'), t_bit bit(8), t_geom geometry, t_varbinary varbinary(10),"
      " t_decimal decimal(10,2))");

  // varchar(50) counts characters, not bytes: 50 syllables fill the column exactly and take 100
  // bytes in code page 949.
  std::string fifty_korean;
  for (int i = 0; i < 50; ++i) fifty_korean += Ko("가");
  std::string long_text;
  for (int i = 0; i < 40000; ++i) long_text += Ko("사");  // 80 000 bytes, over 64 KiB
  // 100 000 bytes exceed the 65 535 a plain blob holds, so this value goes into t_longblob. Two of
  // every three bytes stay zero, which would expose any code that stops at a NUL.
  std::string long_blob(100000, '\0');
  for (size_t i = 0; i < long_blob.size(); i += 3) long_blob[i] = static_cast<char>(i % 251);
  // The explicit length 4 keeps the zero bytes; built from the literal alone, the string would end
  // before its first byte.
  const std::string short_blob("\0\x01\0\xFF", 4);
  const double third = -1.0 / 3;

  const SqlText insert =
      "insert into tbl_every (id, RecId, t_tiny, t_small, t_small_u, t_medium, t_int, t_int_u,"
      " t_big, t_float, t_double, t_date, t_time, t_datetime, t_datetime3, t_stamp, t_varchar,"
      " t_char, t_text, t_mediumtext, t_blob, t_longblob, t_yn, t_abc, t_bit, t_geom,"
      " t_varbinary, t_decimal) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,"
      " ?, ?, ?, ?, ?, b'1010', ST_GeomFromText('POINT(1 2)'), 'xy', 12.5)";
  // One entry for each of the 24 question marks, in column order. The last four columns get their
  // values as literals in the statement.
  const std::vector<SqlParam> first = {SqlParam::Integer(1),
                                       SqlParam::Integer(99),
                                       SqlParam::Integer(-128),
                                       SqlParam::Integer(-32768),
                                       SqlParam::Integer(65535),
                                       SqlParam::Integer(-8388608),
                                       SqlParam::Integer(-2147483648LL),
                                       SqlParam::Integer(4294967295LL),
                                       SqlParam::Integer(9223372036854775807LL),
                                       SqlParam::Double(0.1),
                                       SqlParam::Double(third),
                                       SqlParam::Text("0001-01-01"),
                                       SqlParam::Text("23:59:59"),
                                       SqlParam::Text("0001-01-01 00:00:00"),
                                       SqlParam::Text("1899-12-30 12:00:00.250"),
                                       SqlParam::Text("2024-02-29 13:14:15"),
                                       SqlParam::Text(fifty_korean),
                                       SqlParam::Text("abc"),
                                       SqlParam::Text(Ko("메모 한 줄")),
                                       SqlParam::Text(long_text),
                                       SqlParam::Text(short_blob),
                                       SqlParam::Text(long_blob),
                                       SqlParam::Text("Y"),
                                       SqlParam::Text("BC")};
  session_.Execute(insert, first);
  // Every column but id and RecId stays null here, so the expected row sets id alone.
  session_.Execute("insert into tbl_every (id, RecId) values (2, 5)");
  session_.Execute(
      "insert into tbl_every (id, t_big, t_float, t_double, t_date, t_time, t_datetime, t_yn,"
      " t_abc, t_varchar, t_text, t_blob) values (3, -9223372036854775808, -2.5, 1e300,"
      " '1899-12-30', '00:00:00', '9999-12-31 23:59:59', 'N', 'A', '', '', '')");
  // A date column that holds no date reads as null.
  session_.Execute(
      "insert into tbl_every (id, t_date, t_datetime) values (4, '0000-00-00',"
      " '0000-00-00 00:00:00')");

  // Field numbers used with the setters below count only the fields added here, not the columns of
  // the SQL table: with RecId left out, t_tiny is field 1 and t_abc field 22.
  MemoryTable expected;
  expected.AddField("id", FieldType::kInteger);
  expected.AddField("t_tiny", FieldType::kSmallInt);
  expected.AddField("t_small", FieldType::kSmallInt);
  // Unsigned columns need the next wider kind: 65535 does not fit a signed 16-bit field, and
  // 4294967295 in t_int_u does not fit a signed 32-bit one.
  expected.AddField("t_small_u", FieldType::kInteger);
  expected.AddField("t_medium", FieldType::kInteger);
  expected.AddField("t_int", FieldType::kInteger);
  expected.AddField("t_int_u", FieldType::kLargeInt);
  expected.AddField("t_big", FieldType::kLargeInt);
  expected.AddField("t_float", FieldType::kFloat);
  expected.AddField("t_double", FieldType::kFloat);
  expected.AddField("t_date", FieldType::kDate);
  expected.AddField("t_time", FieldType::kTime);
  expected.AddField("t_datetime", FieldType::kDateTime);
  expected.AddField("t_datetime3", FieldType::kDateTime);
  expected.AddField("t_stamp", FieldType::kDateTime);
  expected.AddField("t_varchar", FieldType::kText, 50);
  expected.AddField("t_char", FieldType::kText, 10);
  expected.AddField("t_text", FieldType::kMemo);
  expected.AddField("t_mediumtext", FieldType::kMemo);
  expected.AddField("t_blob", FieldType::kBlob);
  expected.AddField("t_longblob", FieldType::kBlob);
  expected.AddField("t_yn", FieldType::kBoolean);
  // The size is that of the longest member, "BC". Only the enum of Y and N becomes a Boolean.
  expected.AddField("t_abc", FieldType::kText, 2);

  size_t row = expected.AppendRow();
  expected.SetInt(row, 0, 1);
  expected.SetInt(row, 1, -128);
  expected.SetInt(row, 2, -32768);
  expected.SetInt(row, 3, 65535);
  expected.SetInt(row, 4, -8388608);
  expected.SetInt(row, 5, -2147483648LL);
  expected.SetInt(row, 6, 4294967295LL);
  expected.SetInt(row, 7, 9223372036854775807LL);
  expected.SetDouble(row, 8, 0.1);  // the FLOAT's shortest decimal form
  expected.SetDouble(row, 9, third);
  expected.SetDate(row, 10, kFirstDayNumber);
  // Times are milliseconds since midnight: 23 h 59 min 59 s is 86 399 s, hence 86399000.
  expected.SetTime(row, 11, 86399000);
  // Midnight of 0001-01-01 is one whole day in milliseconds, 24 * 3600 * 1000, so the count of
  // days starts at 1 and not at 0.
  expected.SetDateTime(row, 12, 86400000.0);
  // Noon is 43 200 000 ms, and the .250 of the datetime(3) column adds 250.
  expected.SetDateTime(row, 13, DateTimeValue(kDayNumber18991230, 43200250));
  expected.SetDateTime(row, 14, ParseDateTimeText("2024-02-29 13:14:15"));
  expected.SetText(row, 15, fifty_korean);
  expected.SetText(row, 16, "abc");
  expected.SetText(row, 17, Ko("메모 한 줄"));
  expected.SetText(row, 18, long_text);
  expected.SetBlob(row, 19, short_blob);
  expected.SetBlob(row, 20, long_blob);
  expected.SetBool(row, 21, true);
  expected.SetText(row, 22, "BC");

  row = expected.AppendRow();
  expected.SetInt(row, 0, 2);

  row = expected.AppendRow();
  expected.SetInt(row, 0, 3);
  // INT64_MIN is used because 9223372036854775808 without its sign does not fit a signed 64-bit
  // literal.
  expected.SetInt(row, 7, INT64_MIN);
  expected.SetDouble(row, 8, -2.5);
  expected.SetDouble(row, 9, 1e300);
  expected.SetDate(row, 10, kDayNumber18991230);
  expected.SetTime(row, 11, 0);
  expected.SetDateTime(row, 12, ParseDateTimeText("9999-12-31 23:59:59"));
  // The empty texts are set explicitly, since a cell left alone is null. The empty t_blob of this
  // row has no such line, so it is expected to read like a cell never set.
  expected.SetText(row, 15, "");
  expected.SetText(row, 17, "");
  expected.SetBool(row, 21, false);
  expected.SetText(row, 22, "A");

  row = expected.AppendRow();
  expected.SetInt(row, 0, 4);

  // The old field and row would upset both the field count and the row count if the fill added to
  // the table instead of replacing its contents.
  MemoryTable table;
  table.AddField("previous", FieldType::kInteger);
  table.SetInt(table.AppendRow(), 0, 7);
  FillFromQuery fill(table);  // drops what the table held
  session_.Query("select * from tbl_every order by id", {}, fill);
  ExpectSameTable(table, expected);
  // Stops the test before the cell reads below if the comparison already failed on the number of
  // rows.
  ASSERT_EQ(table.RowCount(), 4u);
  EXPECT_EQ(Cp949CharacterCount(table.GetText(0, 15)), 50u);
  EXPECT_FALSE(table.IsNull(2, 15));  // an empty text is not null
}

TEST_F(FillFromQueryTest, CountsAndAliasesKeepTheirKinds) {
  session_.Execute("create table tbl_marks (id int, chk enum('Y','N'))");
  session_.Execute("insert into tbl_marks values (1, 'Y'), (2, 'N'), (3, null)");

  const MemoryTable count = Fill("select count(*) from tbl_marks");
  ASSERT_EQ(count.FieldCount(), 1u);
  // Compares name, type and size at once; an expression without an alias takes its own text as the
  // field name.
  EXPECT_EQ(count.Fields()[0], (MemoryField{"count(*)", FieldType::kLargeInt, 8}));
  EXPECT_EQ(count.GetInt(0, 0), 3);

  // A renamed Y/N column is still Y/N; the alias is the field's name.
  const MemoryTable marks = Fill("select m.chk as mark from tbl_marks m order by id");
  ASSERT_EQ(marks.FieldCount(), 1u);
  EXPECT_EQ(marks.Fields()[0], (MemoryField{"mark", FieldType::kBoolean, 2}));
  ASSERT_EQ(marks.RowCount(), 3u);
  EXPECT_TRUE(marks.GetBool(0, 0));
  EXPECT_FALSE(marks.GetBool(1, 0));
  // N has to be told apart from null: both might read as false, but only the third row is null.
  EXPECT_FALSE(marks.IsNull(1, 0));
  EXPECT_TRUE(marks.IsNull(2, 0));
}

TEST_F(FillFromQueryTest, ValuesThatTheirFieldCannotHoldAreErrors) {
  // A TIME column may go past a day or below zero, while a time field holds a time of day:
  // 30:00:00 would be 108 000 000 ms, beyond the 86 400 000 of one day. The last value is 2^64 -
  // 1, above the largest signed 64-bit integer, 9223372036854775807.
  constexpr SqlFixed kQueries[] = {
      "select cast('30:00:00' as time) as over_a_day",
      "select cast('-01:00:00' as time) as negative_time",
      "select cast(18446744073709551615 as unsigned) as beyond_int64",
  };
  for (SqlFixed sql : kQueries) {
    EXPECT_THROW(Fill(sql), QueryValueError) << sql.view();
  }
  // The rows after a bad one are dropped and the session stays usable.
  EXPECT_THROW(Fill("select cast('30:00:00' as time) as t union all select cast('01:00:00' as"
                    " time) union all select cast('02:00:00' as time)"),
               QueryValueError);
  // Runs on the same connection as the failed query. The protocol takes no new statement while
  // rows of the last result are unread, so this works only if the two good rows were cleared away.
  const MemoryTable after = Fill("select 1 as n");
  ASSERT_EQ(after.RowCount(), 1u);
  EXPECT_EQ(after.GetInt(0, 0), 1);
}

}  // namespace
}  // namespace qmx
