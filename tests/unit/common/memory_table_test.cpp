/*
 * Checks how a MemoryTable holds typed values in rows, and how decimals and timestamps are laid
 * out in their packed forms. Fields are declared first, rows are appended after that, and a value
 * is then set and read by row and field index through the accessor of its kind. MemoryTableValues
 * gives its tests one row with 18 fields and finds them by name through F. The last tests go below
 * the table to the conversion functions for decimals and timestamps, checking exact bytes and
 * malformed input.
 */
#include "common/memory_table.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/codepage.h"
#include "common/day_number.h"
#include "common/memory_table_packed.h"
#include "common/memory_table_stream.h"

namespace qmx {
namespace {

TEST(MemoryTable, FieldSizesFollowTheTypeExceptForTexts) {
  MemoryTable table;
  // Text sizes are declared character counts and are kept as given. The others become the width of
  // the stored value, such as 34 for a packed decimal and 16 for a timestamp, or 0 for a memo,
  // which has no fixed width.
  table.AddField("name", FieldType::kText, 40);
  table.AddField("wide", FieldType::kWideText, 10);
  table.AddField("id", FieldType::kInteger, 99);  // a non-text size is the type's own
  table.AddField("amount", FieldType::kBcd);
  table.AddField("stamp", FieldType::kTimestamp);
  table.AddField("memo", FieldType::kMemo, 5);
  std::vector<int32_t> sizes;
  for (const MemoryField& field : table.Fields()) sizes.push_back(field.size);
  EXPECT_EQ(sizes, (std::vector<int32_t>{40, 10, 4, 34, 16, 0}));

  EXPECT_EQ(table.FieldIndex("ID"), 2u);
  EXPECT_EQ(table.FieldIndex("absent"), std::nullopt);
  EXPECT_EQ(FieldTypeFromCode(23), FieldType::kFormattedBcd);
  EXPECT_EQ(FieldTypeFromCode(0), std::nullopt);
  EXPECT_EQ(FieldTypeFromCode(24), std::nullopt);
}

TEST(MemoryTable, FieldsAreFixedOnceRowsExist) {
  MemoryTable table;
  table.AddField(std::string(254, 'n'), FieldType::kInteger);
  EXPECT_THROW(table.AddField(std::string(255, 'n'), FieldType::kInteger), MemoryTableError);
  EXPECT_THROW(table.AddField("t", FieldType::kText, -1), MemoryTableError);
  table.AppendRow();
  EXPECT_THROW(table.AddField("late", FieldType::kInteger), MemoryTableError);
  table.Clear();
  EXPECT_EQ(table.FieldCount(), 0u);
  EXPECT_EQ(table.RowCount(), 0u);
}

// One field of each kind, and a row of values in it.
class MemoryTableValues : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::pair<const char*, FieldType> fields[] = {
        {"text", FieldType::kText},       {"small", FieldType::kSmallInt},
        {"int", FieldType::kInteger},     {"word", FieldType::kWord},
        {"flag", FieldType::kBoolean},    {"float", FieldType::kFloat},
        {"money", FieldType::kCurrency},  {"bcd", FieldType::kBcd},
        {"date", FieldType::kDate},       {"time", FieldType::kTime},
        {"when", FieldType::kDateTime},   {"auto", FieldType::kAutoIncrement},
        {"blob", FieldType::kBlob},       {"memo", FieldType::kMemo},
        {"wide", FieldType::kWideText},   {"large", FieldType::kLargeInt},
        {"stamp", FieldType::kTimestamp}, {"fbcd", FieldType::kFormattedBcd},
    };
    // The size of 6 takes effect for the text and wide fields, and the length tests rely on it;
    // the other types ignore it.
    for (const auto& [name, type] : fields) table_.AddField(name, type, 6);
    table_.AppendRow();
  }
  // Dereferences the lookup unchecked, so the name must be one that SetUp adds.
  size_t F(const char* name) const { return *table_.FieldIndex(name); }

  MemoryTable table_;
};

TEST_F(MemoryTableValues, EachKindKeepsItsValue) {
  const std::string korean = Ko("홍길동");  // 6 bytes
  const double when = ParseDateTimeText("2024-03-05 13:45:30");
  table_.SetText(0, F("text"), korean);
  table_.SetInt(0, F("small"), -32768);
  table_.SetInt(0, F("int"), -7);
  table_.SetInt(0, F("word"), 65535);
  table_.SetBool(0, F("flag"), true);
  table_.SetDouble(0, F("float"), 0.1);
  table_.SetDouble(0, F("money"), 1234.5);
  table_.SetDecimal(0, F("bcd"), "-123.45");
  table_.SetDate(0, F("date"), kDayNumber18991230);
  table_.SetTime(0, F("time"), 86399999);
  table_.SetDateTime(0, F("when"), when);
  table_.SetInt(0, F("auto"), 2147483647);
  table_.SetBlob(0, F("blob"), std::string("\0\1\2", 3));
  table_.SetText(0, F("memo"), korean + "\r\n" + korean);
  table_.SetText(0, F("wide"), korean);
  table_.SetInt(0, F("large"), INT64_MIN);
  table_.SetDateTime(0, F("stamp"), when + 250);
  table_.SetDecimal(0, F("fbcd"), "0.000");

  EXPECT_EQ(table_.GetText(0, F("text")), korean);
  EXPECT_EQ(table_.GetInt(0, F("small")), -32768);
  EXPECT_EQ(table_.GetInt(0, F("int")), -7);
  EXPECT_EQ(table_.GetInt(0, F("word")), 65535);
  EXPECT_TRUE(table_.GetBool(0, F("flag")));
  EXPECT_EQ(table_.GetDouble(0, F("float")), 0.1);
  EXPECT_EQ(table_.GetDouble(0, F("money")), 1234.5);
  EXPECT_EQ(table_.GetDecimal(0, F("bcd")), "-123.45");
  EXPECT_EQ(table_.GetDate(0, F("date")), 693594);
  EXPECT_EQ(table_.GetTime(0, F("time")), 86399999);
  EXPECT_EQ(table_.GetDateTime(0, F("when")), when);
  EXPECT_EQ(table_.GetInt(0, F("auto")), 2147483647);
  EXPECT_EQ(table_.GetBlob(0, F("blob")), std::string_view("\0\1\2", 3));
  EXPECT_EQ(table_.GetText(0, F("memo")), korean + "\r\n" + korean);
  EXPECT_EQ(table_.GetWideText(0, F("wide")), u"홍길동");
  EXPECT_EQ(table_.GetText(0, F("wide")), korean);
  EXPECT_EQ(table_.GetInt(0, F("large")), INT64_MIN);
  EXPECT_EQ(table_.GetDateTime(0, F("stamp")), when + 250);
  EXPECT_EQ(table_.GetDecimal(0, F("fbcd")), "0.000");
  for (size_t field = 0; field < table_.FieldCount(); ++field) {
    EXPECT_FALSE(table_.IsNull(0, field)) << table_.Fields()[field].name;
  }
}

TEST_F(MemoryTableValues, NewRowsAreNullAndNullReadsAsZeroOrEmpty) {
  for (size_t field = 0; field < table_.FieldCount(); ++field) {
    EXPECT_TRUE(table_.IsNull(0, field)) << table_.Fields()[field].name;
  }
  EXPECT_EQ(table_.GetText(0, F("text")), "");
  EXPECT_EQ(table_.GetInt(0, F("int")), 0);
  EXPECT_FALSE(table_.GetBool(0, F("flag")));
  EXPECT_EQ(table_.GetDateTime(0, F("stamp")), 0);
  EXPECT_EQ(table_.GetDecimal(0, F("bcd")), "");
  // The raw bytes of a null fixed-width value are zeros, not leftovers: SetNull on the integer
  // that held 5 must clear it, as the check further down shows.
  EXPECT_EQ(table_.RawValue(0, F("large")), std::string(8, '\0'));

  table_.SetInt(0, F("int"), 5);
  table_.SetText(0, F("text"), "abc");
  table_.SetNull(0, F("int"));
  table_.SetNull(0, F("text"));
  EXPECT_TRUE(table_.IsNull(0, F("int")));
  EXPECT_EQ(table_.RawValue(0, F("int")), std::string(4, '\0'));
  EXPECT_TRUE(table_.IsNull(0, F("text")));
}

TEST_F(MemoryTableValues, EmptyTextIsAValueButEmptyBlobIsNull) {
  table_.SetText(0, F("text"), "");
  table_.SetText(0, F("memo"), "");
  table_.SetBlob(0, F("blob"), "");
  EXPECT_FALSE(table_.IsNull(0, F("text")));
  // The stream writes memos and blobs with a bare count and no presence byte, so an empty one
  // could not be told from null after reading. The table already treats the two as the same.
  EXPECT_TRUE(table_.IsNull(0, F("memo")));
  EXPECT_TRUE(table_.IsNull(0, F("blob")));
}

TEST_F(MemoryTableValues, ValueOfTheWrongKindRaises) {
  // The accessor must match the field's type even where the value itself would be valid:
  // 86400000.0 is a good date and time, but not for a date field. Raw values are checked by size:
  // "123" is one byte short of an integer, and "abc" is an odd number of bytes for UTF-16. The
  // last two calls go one past the only row and one past the last field.
  const std::vector<std::function<void()>> wrong = {
      [&] { table_.SetInt(0, F("text"), 1); },
      [&] { table_.SetText(0, F("int"), "1"); },
      [&] { table_.SetText(0, F("blob"), "x"); },
      [&] { table_.SetBlob(0, F("text"), "x"); },
      [&] { table_.SetWideText(0, F("text"), u"x"); },
      [&] { table_.SetBool(0, F("small"), true); },
      [&] { table_.SetDouble(0, F("when"), 1.0); },
      [&] { table_.SetDate(0, F("when"), 1); },
      [&] { table_.SetTime(0, F("date"), 1); },
      [&] { table_.SetDateTime(0, F("date"), 86400000.0); },
      [&] { table_.SetDecimal(0, F("money"), "1"); },
      [&] { table_.GetInt(0, F("flag")); },
      [&] { table_.GetDouble(0, F("large")); },
      [&] { table_.GetText(0, F("blob")); },
      [&] { table_.SetRawValue(0, F("int"), "123"); },
      [&] { table_.SetRawValue(0, F("wide"), "abc"); },
      [&] { table_.IsNull(1, 0); },
      [&] { table_.IsNull(0, table_.FieldCount()); },
  };
  for (size_t i = 0; i < wrong.size(); ++i) EXPECT_THROW(wrong[i](), MemoryTableError) << i;
}

TEST_F(MemoryTableValues, NumbersOutsideTheFieldRaise) {
  struct Case {
    const char* field;
    int64_t fits;
    int64_t does_not_fit;
  };
  // One end of each range fits, and one step past the other end does not. The 1LL makes the
  // subtraction 64 bits wide; in int it would overflow.
  const Case cases[] = {{"small", -32768, 32768},
                        {"word", 65535, -1},
                        {"int", INT32_MIN, 2147483648},
                        {"auto", INT32_MAX, INT32_MIN - 1LL}};
  for (const Case& c : cases) {
    table_.SetInt(0, F(c.field), c.fits);
    EXPECT_EQ(table_.GetInt(0, F(c.field)), c.fits);
    EXPECT_THROW(table_.SetInt(0, F(c.field), c.does_not_fit), MemoryTableError) << c.field;
  }
  EXPECT_THROW(table_.SetDate(0, F("date"), 0), MemoryTableError);
  EXPECT_THROW(table_.SetDate(0, F("date"), kLastDayNumber + 1), MemoryTableError);
  // Times run from 0 to 86399999, the last millisecond of a day of 24 * 60 * 60 * 1000. A date and
  // time starts at day 1, so 0.0 below lies before the first date, and the error is a DateError
  // rather than the table's own.
  EXPECT_THROW(table_.SetTime(0, F("time"), 86400000), MemoryTableError);
  EXPECT_THROW(table_.SetTime(0, F("time"), -1), MemoryTableError);
  EXPECT_THROW(table_.SetDateTime(0, F("when"), 0.0), DateError);
}

TEST_F(MemoryTableValues, TextsLongerThanTheDeclaredLengthRaise) {
  // Code 1 counts code page 949 characters, as a VARCHAR column does, so six
  // Korean letters (twelve bytes) fit a field of six; code 20 counts UTF-16.
  table_.SetText(0, F("text"), "abcdef");
  EXPECT_THROW(table_.SetText(0, F("text"), "abcdefg"), MemoryTableError);
  table_.SetText(0, F("text"), Ko("사건번호목록"));
  EXPECT_EQ(table_.GetText(0, F("text")), Ko("사건번호목록"));
  EXPECT_THROW(table_.SetText(0, F("text"), Ko("사건번호목록a")), MemoryTableError);
  table_.SetText(0, F("text"), "abcdef");
  table_.SetText(0, F("wide"), Ko("사건 번호."));  // 6 characters, 10 bytes
  // Seven UTF-16 units with the two spaces. The failed call must leave the old value and the
  // neighbouring text field as they were, which the next two lines check.
  EXPECT_THROW(table_.SetWideText(0, F("wide"), u"사건 번호 등"), MemoryTableError);
  EXPECT_EQ(table_.GetText(0, F("text")), "abcdef");
  EXPECT_EQ(table_.GetWideText(0, F("wide")), u"사건 번호.");
}

TEST(MemoryTable, ReplacingTextsKeepsEveryRowsOwnValue) {
  MemoryTable table;
  table.AddField("t", FieldType::kText, 100);
  for (int i = 0; i < 3; ++i) table.SetText(table.AppendRow(), 0, "row" + std::to_string(i));
  table.SetText(1, 0, "r");                       // shorter: reuses its place
  table.SetText(0, 0, "a much longer value");     // longer: takes a new place
  // Row 2 holds four bytes and receives 19 from row 0, so the source has to stay readable while
  // the target is given a larger place in the same table.
  table.SetRawValue(2, 0, table.RawValue(0, 0));  // copies from the table itself
  EXPECT_EQ(table.GetText(0, 0), "a much longer value");
  EXPECT_EQ(table.GetText(1, 0), "r");
  EXPECT_EQ(table.GetText(2, 0), "a much longer value");
}

TEST(MemoryTable, EqualityComparesValuesNotStorage) {
  MemoryTable a;
  a.AddField("t", FieldType::kText, 10);
  a.AddField("n", FieldType::kInteger);
  a.AppendRow();
  // Copied while the text is still null; from here the two tables change apart. The first reaches
  // "x" by way of a longer text, so its storage may differ while its values do not.
  MemoryTable b = a;
  a.SetText(0, 0, "long text");
  a.SetText(0, 0, "x");
  b.SetText(0, 0, "x");
  EXPECT_EQ(a, b);
  b.SetInt(0, 1, 0);
  EXPECT_NE(a, b);  // 0 is not null
  a.SetInt(0, 1, 0);
  b.SetText(0, 0, "");
  a.SetNull(0, 0);
  EXPECT_NE(a, b);  // nor is the empty text
}

// Many rows are held in chunks; values on both sides of a chunk's edge must
// stay apart through copies and the stream.
TEST(MemoryTable, RowsAcrossChunksKeepTheirValuesThroughCopiesAndTheStream) {
  MemoryTable table;
  for (int field = 0; field < 40; ++field)
    table.AddField("f" + std::to_string(field), FieldType::kText, 20);
  table.AddField("n", FieldType::kInteger);
  const size_t rows = 6000;  // some 3 MB of row blocks: several chunks
  for (size_t row = 0; row < rows; ++row) {
    ASSERT_EQ(table.AppendRow(), row);
    if (row % 7 == 0) continue;  // null rows in between
    // The text moves one column on with each row: row 41 puts "t41" in column 1 and 41 in the
    // integer column, so a value read from the wrong row is noticed.
    table.SetText(row, row % 40, "t" + std::to_string(row));
    table.SetInt(row, 40, static_cast<int64_t>(row));
  }
  const MemoryTable copy = table;
  // Starts with another field and a row, so the assignment has to replace old contents rather than
  // fill an empty table.
  MemoryTable assigned;
  assigned.AddField("old", FieldType::kInteger);
  assigned.AppendRow();
  assigned = copy;
  const MemoryTable loaded = ReadMemoryTableStream(WriteMemoryTableStream(table));
  for (const MemoryTable* other :
       std::initializer_list<const MemoryTable*>{&copy, &assigned, &loaded}) {
    ASSERT_EQ(*other, table);
    for (size_t row = 0; row < rows; ++row) {
      if (row % 7 == 0) {
        ASSERT_TRUE(other->IsNull(row, 40)) << row;
        continue;
      }
      ASSERT_EQ(other->GetText(row, row % 40), "t" + std::to_string(row)) << row;
      ASSERT_EQ(other->GetInt(row, 40), static_cast<int64_t>(row)) << row;
      ASSERT_TRUE(other->IsNull(row, (row + 1) % 40)) << row;
    }
  }
}

TEST(MemoryTablePacked, DecimalTextsRoundTrip) {
  struct Case {
    const char* text;
    const char* back;
  };
  // Leading zeros and the sign of a zero are dropped, while the decimals after the point stay, so
  // "-0.00" gives "0.00". The last text has 62 + 2 = 64 digits, the most that fit.
  const Case cases[] = {{"0", "0"},
                        {"-0", "0"},
                        {"007.50", "7.50"},
                        {"-123.45", "-123.45"},
                        {"0.001", "0.001"},
                        {"-0.00", "0.00"},
                        {"12345678901234567890123456789012345678901234567890123456789012.34",
                         "12345678901234567890123456789012345678901234567890123456789012.34"}};
  for (const Case& c : cases) {
    const BcdBytes bytes = BcdFromText(c.text);
    EXPECT_EQ(BcdToText({bytes.data(), bytes.size()}), c.back) << c.text;
  }
}

TEST(MemoryTablePacked, DecimalLayout) {
  const BcdBytes bytes = BcdFromText("-123.45");
  // One byte holds the digit count and one the sign and scale (0x80 for negative plus 2 gives
  // 0x82). The other 32 bytes take two digits each, which gives the limit of 64. Five digits leave
  // half a byte unused, so the third digit byte is 0x50.
  std::string expected(34, '\0');
  expected.replace(0, 5, "\x05\x82\x12\x34\x50");  // 5 digits, negative, scale 2
  EXPECT_EQ(std::string(bytes.data(), bytes.size()), expected);
}

TEST(MemoryTablePacked, MalformedDecimalsRaise) {
  // A valid text is an optional minus and digits, then optionally a point with more digits after
  // it. The Arabic digit is a digit in Unicode but not in ASCII. The text of 65 digits is one over
  // the limit.
  const char* texts[] = {"",
                         "-",
                         ".5",
                         "5.",
                         "1.2.3",
                         "+1",
                         " 1",
                         "1e5",
                         "١",
                         "12345678901234567890123456789012345678901234567890123456789012345",
                         "0.0000000000000000000000000000000000000000000000000000000000000001"};
  for (const char* text : texts) EXPECT_THROW(BcdFromText(text), PackedValueError) << text;

  std::string bytes(BcdFromText("12").data(), kBcdBytes);
  // Changes a copy, so each case differs in one byte from the valid "12", which has 2 digits and
  // scale 0. A scale of 3 is then more than the digits there are, and 0x1A carries a half byte
  // above 9.
  const auto damaged = [&](size_t index, char value) {
    std::string copy = bytes;
    copy[index] = value;
    return copy;
  };
  EXPECT_THROW(BcdToText(damaged(0, 0)), PackedValueError);       // no digits
  EXPECT_THROW(BcdToText(damaged(0, 65)), PackedValueError);      // too many digits
  EXPECT_THROW(BcdToText(damaged(1, 3)), PackedValueError);       // scale above precision
  EXPECT_THROW(BcdToText(damaged(1, 0x40)), PackedValueError);    // unused bit set
  EXPECT_THROW(BcdToText(damaged(2, '\x1A')), PackedValueError);  // nibble above 9
  EXPECT_THROW(BcdToText(bytes.substr(1)), PackedValueError);
}

TEST(MemoryTablePacked, TimestampLayoutAndRoundTrip) {
  const double when = ParseDateTimeText("2024-03-05 13:45:30") + 250;
  const TimestampBytes bytes = TimestampFromDateTime(when);
  // Little-endian 16-bit numbers for year, month, day, hour, minute and second: 0xE8 0x07 is
  // 0x07E8 = 2024. The last four bytes hold the milliseconds, 0xFA = 250. The length is passed
  // because the literal contains zero bytes.
  EXPECT_EQ(std::string(bytes.data(), bytes.size()),
            std::string("\xE8\x07\x03\x00\x05\x00\x0D\x00\x2D\x00\x1E\x00\xFA\x00\x00\x00", 16));
  EXPECT_EQ(TimestampToDateTime({bytes.data(), bytes.size()}), when);

  std::string month13(bytes.data(), bytes.size());
  month13[2] = 13;
  EXPECT_THROW(TimestampToDateTime(month13), PackedValueError);
  EXPECT_THROW(TimestampToDateTime(std::string(16, '\0')), PackedValueError);
  EXPECT_THROW(TimestampFromDateTime(0.0), DateError);
}

}  // namespace
}  // namespace qmx
