/*
 * Pins down how MemoryFieldForColumn turns a MySQL column description into a memory table field,
 * or into nothing. Column builds the descriptions by hand, so no server is needed. One table lists
 * columns with the field type and size they must get, the other lists columns that must be left
 * out.
 */
#include "sql/column_types.h"

#include <gtest/gtest.h>
#include <mysql.h>

#include <vector>

namespace qmx {
namespace {

constexpr unsigned kEuckr = 19;
constexpr unsigned kUtf8mb4 = 45;
// This character set tells bytes from text where the type code is the same: MYSQL_TYPE_BLOB
// becomes kBlob with it and kMemo with kEuckr.
constexpr unsigned kBinary = 63;

// Length is in bytes, as the server reports it. The defaults suit numbers and dates, so a text
// column has to pass its charset and bytes per character, and an empty column_type stands for an
// unknown declaration.
SqlColumn Column(std::string name, int type, uint64_t length = 0, unsigned charset = kBinary,
                 unsigned max_char_bytes = 1, unsigned flags = 0, std::string column_type = {}) {
  SqlColumn column;
  column.name = std::move(name);
  column.mysql_type = type;
  column.length = length;
  column.charset = charset;
  column.max_char_bytes = max_char_bytes;
  column.flags = flags;
  column.column_type = std::move(column_type);
  return column;
}

struct MappedCase {
  SqlColumn column;
  FieldType type;
  // For kText the size is in characters, length divided by max_char_bytes: 100 / 2 gives 50 and 80
  // / 4 gives 20. Memo and blob fields have 0, and the other kinds a fixed size.
  int32_t size;
};

TEST(ColumnTypes, EachMappedKindGetsItsCodeAndSize) {
  // An enum of exactly 'Y' and 'N' is a kBoolean of size 2, whatever the case of the keyword;
  // without its declaration the same column is a text of 2 / 2 = 1. Unsigned columns move up one
  // integer type, because 65535 does not fit a signed 16-bit value nor 4294967295 a signed 32-bit
  // one.
  const std::vector<MappedCase> cases = {
      {Column("yn", MYSQL_TYPE_STRING, 2, kEuckr, 2, ENUM_FLAG, "enum('Y','N')"),
       FieldType::kBoolean, 2},
      {Column("yn_lower", MYSQL_TYPE_STRING, 2, kEuckr, 2, ENUM_FLAG, "ENUM('Y','N')"),
       FieldType::kBoolean, 2},
      {Column("other_enum", MYSQL_TYPE_STRING, 4, kEuckr, 2, ENUM_FLAG, "enum('A','BC')"),
       FieldType::kText, 2},
      // A computed ENUM whose declaration is unknown is just a text.
      {Column("computed", MYSQL_TYPE_STRING, 2, kEuckr, 2, ENUM_FLAG), FieldType::kText, 1},
      {Column("set_kind", MYSQL_TYPE_STRING, 6, kEuckr, 2, SET_FLAG, "set('a','b')"),
       FieldType::kText, 3},
      {Column("name", MYSQL_TYPE_VAR_STRING, 100, kEuckr, 2), FieldType::kText, 50},
      {Column("code", MYSQL_TYPE_STRING, 20, kEuckr, 2), FieldType::kText, 10},
      {Column("wide", MYSQL_TYPE_VAR_STRING, 80, kUtf8mb4, 4), FieldType::kText, 20},
      {Column("memo", MYSQL_TYPE_BLOB, 65535, kEuckr, 2), FieldType::kMemo, 0},
      {Column("long_memo", MYSQL_TYPE_LONG_BLOB, 4294967295, kEuckr, 2), FieldType::kMemo, 0},
      {Column("tiny_memo", MYSQL_TYPE_TINY_BLOB, 255, kEuckr, 2), FieldType::kMemo, 0},
      {Column("data", MYSQL_TYPE_BLOB, 65535), FieldType::kBlob, 0},
      {Column("big_data", MYSQL_TYPE_MEDIUM_BLOB, 16777215), FieldType::kBlob, 0},
      {Column("tiny", MYSQL_TYPE_TINY, 4), FieldType::kSmallInt, 2},
      {Column("small", MYSQL_TYPE_SHORT, 6), FieldType::kSmallInt, 2},
      {Column("small_u", MYSQL_TYPE_SHORT, 5, kBinary, 1, UNSIGNED_FLAG), FieldType::kInteger, 4},
      {Column("medium", MYSQL_TYPE_INT24, 9), FieldType::kInteger, 4},
      {Column("int", MYSQL_TYPE_LONG, 11), FieldType::kInteger, 4},
      {Column("int_u", MYSQL_TYPE_LONG, 10, kBinary, 1, UNSIGNED_FLAG), FieldType::kLargeInt, 8},
      {Column("big", MYSQL_TYPE_LONGLONG, 20), FieldType::kLargeInt, 8},
      {Column("count(*)", MYSQL_TYPE_LONGLONG, 21), FieldType::kLargeInt, 8},
      {Column("float", MYSQL_TYPE_FLOAT, 12), FieldType::kFloat, 8},
      {Column("double", MYSQL_TYPE_DOUBLE, 22), FieldType::kFloat, 8},
      {Column("date", MYSQL_TYPE_DATE, 10), FieldType::kDate, 4},
      {Column("time", MYSQL_TYPE_TIME, 10), FieldType::kTime, 4},
      {Column("datetime", MYSQL_TYPE_DATETIME, 19), FieldType::kDateTime, 8},
      {Column("stamp", MYSQL_TYPE_TIMESTAMP, 19), FieldType::kDateTime, 8},
  };
  for (const MappedCase& c : cases) {
    const std::optional<MemoryField> field = MemoryFieldForColumn(c.column);
    // Stops the test here, since the lines below dereference the optional.
    ASSERT_TRUE(field.has_value()) << c.column.name;
    EXPECT_EQ(field->name, c.column.name);
    EXPECT_EQ(field->type, c.type) << c.column.name;
    EXPECT_EQ(field->size, c.size) << c.column.name;
  }
}

TEST(ColumnTypes, RecIdAndKindsWithoutACodeAreLeftOut) {
  // The RecId name is matched without regard to case and outweighs the type: as a plain
  // MYSQL_TYPE_LONG, RECID would have become a kInteger. The raw columns share their type codes
  // with the text columns above and differ by the default kBinary charset, which leaves them
  // without a field.
  const std::vector<SqlColumn> left_out = {
      Column("RECID", MYSQL_TYPE_LONG, 11),
      Column("RecId", MYSQL_TYPE_VAR_STRING, 20, kEuckr, 2),
      Column("recid", MYSQL_TYPE_LONGLONG, 20),
      Column("raw", MYSQL_TYPE_VAR_STRING, 10),    // VARBINARY
      Column("fixed_raw", MYSQL_TYPE_STRING, 10),  // BINARY
      Column("bits", MYSQL_TYPE_BIT, 8),
      Column("amount", MYSQL_TYPE_NEWDECIMAL, 12),
      Column("year", MYSQL_TYPE_YEAR, 4),
      Column("shape", MYSQL_TYPE_GEOMETRY, 4294967295),
      Column("nothing", MYSQL_TYPE_NULL, 0),
  };
  for (const SqlColumn& column : left_out) {
    EXPECT_EQ(MemoryFieldForColumn(column), std::nullopt) << column.name;
  }
}

}  // namespace
}  // namespace qmx
