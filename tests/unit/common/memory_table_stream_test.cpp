/*
 * Pins the byte form of a MemoryTable as WriteMemoryTableStream writes it and
 * ReadMemoryTableStream reads it back. Expected streams are put together by hand with Bytes: the
 * header, the field count, one descriptor per field, then the rows one after another with no row
 * count, so the end of the data is what ends the table. EveryTypeTable supplies the rows for the
 * round-trip, older-form and truncation tests. Bad input has to raise one of two errors:
 * TruncatedData when the bytes run out, IncorrectData when a value cannot be right.
 */
#include "common/memory_table_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>

#include "common/byte_io.h"
#include "common/codepage.h"
#include "common/day_number.h"

namespace qmx {
namespace {

using namespace std::string_view_literals;

// Three letters and eight more bytes. Other tests use size() of this constant to cut the header
// off and to compute stream sizes, so the length of 11 must stay exact.
const std::string kHeader("Ver\x8F\xC2\xF5\x28\x5C\x8F\xFE\x3F", 11);

// Builds expected stream bytes piece by piece.
class Bytes {
 public:
  Bytes& Raw(std::string_view bytes) {
    bytes_.append(bytes);
    return *this;
  }
  Bytes& U8(uint8_t v) { return Put(v); }
  Bytes& I16(int16_t v) { return Put(v); }
  Bytes& I32(int32_t v) { return Put(v); }
  Bytes& F64(double v) { return Put(v); }
  // The name length counts the closing zero byte: "id" is written as size, code, 3, the two
  // letters and 0, which takes 4 + 2 + 2 + 2 + 1 = 11 bytes.
  Bytes& Descriptor(int32_t size, int16_t code, std::string_view name) {
    I32(size).I16(code).I16(static_cast<int16_t>(name.size() + 1)).Raw(name);
    return U8(0);
  }
  // Values in their record forms.
  Bytes& Fixed(const Bytes& value) { return U8(1).Raw(value.Str()); }
  // A null of fixed width still takes its full room: NullFixed(4) is one presence byte and four
  // zeros in place of the value.
  Bytes& NullFixed(size_t width) { return U8(0).Raw(std::string(width, '\0')); }
  // The count is in storage units, not letters: three Korean letters are written with 6 in a code
  // page field (bytes) and with 3 in a wide field (UTF-16 units). The caller passes it because
  // bytes.size() would be wrong for wide text.
  Bytes& Text(std::string_view bytes, int32_t characters) {
    return U8(1).I32(characters).Raw(bytes);
  }
  Bytes& NullText() { return U8(0); }
  // Blobs and memos have no presence byte, so a null and an empty one are both written as a zero
  // count and cannot be told apart after reading.
  Bytes& Blob(std::string_view bytes) { return I32(static_cast<int32_t>(bytes.size())).Raw(bytes); }
  const std::string& Str() const { return bytes_; }

 private:
  template <typename T>
  Bytes& Put(T v) {
    ByteWriter(bytes_).Put(v);
    return *this;
  }
  std::string bytes_;
};

TEST(MemoryTableStream, ExactBytesOfASmallTable) {
  MemoryTable table;
  table.AddField("id", FieldType::kInteger);
  table.AddField("name", FieldType::kText, 10);
  table.AddField("memo", FieldType::kMemo);
  table.AddField("day", FieldType::kDate);
  table.AddField("at", FieldType::kDateTime);
  table.AddField("wide", FieldType::kWideText, 4);
  const std::string name = Ko("홍길동");
  size_t row = table.AppendRow();
  table.SetInt(row, 0, 7);
  table.SetText(row, 1, name);
  table.SetText(row, 2, "");
  table.SetDate(row, 3, ParseDateText("1899-12-30"));
  // The earliest date checks the origin of the scale: a date and time is counted in milliseconds
  // with 0001-01-01 as day 1, hence 1 * 86400000 in the expected bytes.
  table.SetDateTime(row, 4, ParseDateTimeText("0001-01-01 00:00"));
  table.SetText(row, 5, name);
  row = table.AppendRow();  // all null
  table.SetText(row, 2, "x");

  const std::string expected = Bytes()
                                   .Raw(kHeader)
                                   .I32(6)
                                   .Descriptor(4, 3, "id")
                                   .Descriptor(10, 1, "name")
                                   .Descriptor(0, 14, "memo")
                                   .Descriptor(4, 9, "day")
                                   .Descriptor(8, 11, "at")
                                   .Descriptor(4, 20, "wide")
                                   // row 1
                                   .Fixed(Bytes().I32(7))
                                   .Text("\xC8\xAB\xB1\xE6\xB5\xBF", 6)
                                   .Blob("")                        // empty memo
                                   .Fixed(Bytes().I32(693594))      // 1899-12-30
                                   .Fixed(Bytes().F64(86400000.0))  // 0001-01-01 00:00
                                   .Text("\x4D\xD6\x38\xAE\xD9\xB3", 3)
                                   // row 2
                                   .NullFixed(4)
                                   .NullText()
                                   .Blob("x")
                                   .NullFixed(4)
                                   .NullFixed(8)
                                   .NullText()
                                   .Str();
  // The forms the edge cases name, spelled out.
  EXPECT_EQ(Bytes().NullFixed(4).Str(), std::string(5, '\0'));
  EXPECT_EQ(Bytes().NullText().Str(), std::string(1, '\0'));
  EXPECT_EQ(Bytes().Blob("").Str(), std::string(4, '\0'));
  const std::string stream = WriteMemoryTableStream(table);
  EXPECT_EQ(stream, expected);
  EXPECT_EQ(ReadMemoryTableStream(stream), table);
}

// With no rows the stream stops after the last descriptor; the reader must take that as zero rows
// and not as a cut stream.
TEST(MemoryTableStream, TableWithoutRowsIsHeaderAndDescriptors) {
  MemoryTable table;
  table.AddField("suit_key", FieldType::kText, 38);
  const std::string stream = WriteMemoryTableStream(table);
  EXPECT_EQ(stream, Bytes().Raw(kHeader).I32(1).Descriptor(38, 1, "suit_key").Str());
  const MemoryTable back = ReadMemoryTableStream(stream);
  EXPECT_EQ(back.Fields(), table.Fields());
  EXPECT_EQ(back.RowCount(), 0u);
}

// A table with one field of every type code and rows of ordinary values,
// nulls, empty values and extremes.
MemoryTable EveryTypeTable() {
  MemoryTable table;
  // The field index is the code minus one, so index 19 below is type code 20. The size of 20
  // matters to the text fields, codes 1 and 20; other types set their own.
  for (int code = 1; code <= 23; ++code) {
    table.AddField("f" + std::to_string(code), *FieldTypeFromCode(code), 20);
  }
  const std::string korean = Ko("사건 목록");
  // The extra 125 ms check that fractions of a second survive. The date and time set separately
  // below are the same moment: 13:45:30.125 is 49530125 ms into day 738950.
  const double when = ParseDateTimeText("2024-03-05 13:45:30") + 125;
  size_t row = table.AppendRow();
  table.SetText(row, 0, korean);
  table.SetInt(row, 1, -2);
  table.SetInt(row, 2, -3);
  table.SetInt(row, 3, 4);
  table.SetBool(row, 4, true);
  table.SetDouble(row, 5, 6.5);
  table.SetDouble(row, 6, -7.25);
  table.SetDecimal(row, 7, "-8.125");
  table.SetDate(row, 8, 738950);
  table.SetTime(row, 9, 49530125);
  table.SetDateTime(row, 10, when);
  table.SetInt(row, 11, 12);
  // These are the codes 13 to 19, which take blobs, the memo included. The zero byte in the middle
  // shows that lengths come from the count and not from a terminator.
  for (size_t field = 12; field <= 18; ++field) table.SetBlob(row, field, korean + '\0' + "b");
  table.SetText(row, 19, korean);
  table.SetInt(row, 20, INT64_MAX);
  table.SetDateTime(row, 21, when);
  table.SetDecimal(row, 22, "99.99");

  table.AppendRow();  // every value null

  row = table.AppendRow();  // empties and extremes
  table.SetText(row, 0, "");
  table.SetText(row, 19, "");
  table.SetText(row, 13, "");
  table.SetInt(row, 1, INT16_MIN);
  table.SetInt(row, 3, 0);
  table.SetBool(row, 4, false);
  table.SetDate(row, 8, kFirstDayNumber);
  table.SetTime(row, 9, 0);
  table.SetInt(row, 20, INT64_MIN);
  table.SetRawValue(row, 0, std::string(20, '\xFF'));
  return table;
}

TEST(MemoryTableStream, EveryTypeCodeRoundTrips) {
  const MemoryTable table = EveryTypeTable();
  const std::string stream = WriteMemoryTableStream(table);
  const MemoryTable back = ReadMemoryTableStream(stream);
  EXPECT_EQ(back, table);
  EXPECT_EQ(WriteMemoryTableStream(back), stream);
  EXPECT_EQ(back.GetText(0, 19), Ko("사건 목록"));
  EXPECT_EQ(back.GetDecimal(0, 7), "-8.125");
  EXPECT_FALSE(back.IsNull(2, 0));  // the empty text stays a value
}

TEST(MemoryTableStream, ReadsTheOlderFormWithoutSignature) {
  const std::string stream = WriteMemoryTableStream(EveryTypeTable());
  EXPECT_EQ(ReadMemoryTableStream(std::string_view(stream).substr(kHeader.size())),
            EveryTypeTable());
}

// Cut anywhere, a stream reads as the rows before the cut when the cut falls
// between records (or right after the descriptors) and raises otherwise.
TEST(MemoryTableStream, EveryTruncationEndsInRowsOrAnError) {
  MemoryTable table = EveryTypeTable();
  std::set<size_t> boundaries;
  // Grows by one row at a time. Since no row count is stored, its stream is a prefix of the full
  // one, and its size is therefore a valid place to cut.
  MemoryTable rows_so_far;
  for (const MemoryField& field : table.Fields()) {
    rows_so_far.AddField(field.name, field.type, field.size);
  }
  boundaries.insert(WriteMemoryTableStream(rows_so_far).size());
  for (size_t row = 0; row < table.RowCount(); ++row) {
    rows_so_far.AppendRow();
    for (size_t field = 0; field < table.FieldCount(); ++field) {
      // New rows start out null, so nulls are skipped. Copying the raw value of a null text would
      // store an empty text, five bytes instead of one, and shift the boundary.
      if (!table.IsNull(row, field))
        rows_so_far.SetRawValue(row, field, table.RawValue(row, field));
    }
    boundaries.insert(WriteMemoryTableStream(rows_so_far).size());
  }
  const std::string stream = WriteMemoryTableStream(table);
  for (size_t length = 0; length <= stream.size(); ++length) {
    const std::string_view cut = std::string_view(stream).substr(0, length);
    if (boundaries.contains(length)) {
      // The set is sorted, so the position of a boundary is its row count: the first is the bare
      // descriptors with 0 rows, the second ends the first row.
      EXPECT_EQ(ReadMemoryTableStream(cut).RowCount(),
                std::distance(boundaries.begin(), boundaries.find(length)));
    } else {
      EXPECT_THROW(ReadMemoryTableStream(cut), TruncatedData) << length;
    }
  }
}

// The writer sizes its output from counts the table keeps as values are set,
// replaced and cleared; after any mix of changes the stream must still be
// exactly the values, in as many bytes as they need.
TEST(MemoryTableStream, SizeFollowsEveryChangeOfTextsAndBlobs) {
  MemoryTable table;
  table.AddField("t", FieldType::kText, 30);
  table.AddField("w", FieldType::kWideText, 30);
  table.AddField("b", FieldType::kBlob);
  table.AddField("n", FieldType::kInteger);
  for (int i = 0; i < 8; ++i) table.AppendRow();
  std::mt19937 random(7);
  for (int step = 0; step < 2000; ++step) {
    const size_t row = random() % table.RowCount();
    const size_t field = random() % 3;
    const std::string value(random() % 12, static_cast<char>('a' + step % 26));
    switch (random() % 3) {
      case 0:
        table.SetNull(row, field);
        break;
      case 1:
        // The source row may be the target itself or hold a null, whose raw value is empty; in a
        // text field the copy is then an empty text and no longer null.
        table.SetRawValue(row, field, table.RawValue(random() % table.RowCount(), field));
        break;
      default:
        // A wide text is stored in two-byte units, so its raw value needs an even number of bytes.
        // Doubling turns 0 to 11 bytes into 0 to 22, at most 11 units of the 30 allowed.
        table.SetRawValue(row, field, field == 1 ? value + value : value);
    }
    if (step % 100 != 0) continue;
    // Header, field count and four descriptors of 10 bytes each: size, code, name length, a
    // one-letter name and its closing zero. That is 11 + 4 + 40 = 55 bytes before the first row.
    size_t expected = kHeader.size() + 4 + (4 + 2 + 2 + 1 + 1) * 4;
    for (size_t r = 0; r < table.RowCount(); ++r) {
      expected += 1 + 4;  // integer
      for (size_t f = 0; f < 2; ++f)
        expected += table.IsNull(r, f) ? 1 : 5 + table.RawValue(r, f).size();
      expected += 4 + table.RawValue(r, 2).size();
    }
    const std::string stream = WriteMemoryTableStream(table);
    ASSERT_EQ(stream.size(), expected) << step;
    ASSERT_EQ(ReadMemoryTableStream(stream), table) << step;
  }
}

// The stored length counts the closing zero, so 254 letters give 255 and pass, while 255 letters
// give 256 and raise.
TEST(MemoryTableStream, NameLengthAbove255IsIncorrect) {
  const std::string accepted =
      Bytes().Raw(kHeader).I32(1).Descriptor(4, 3, std::string(254, 'n')).U8(1).I32(9).Str();
  const MemoryTable table = ReadMemoryTableStream(accepted);
  EXPECT_EQ(table.Fields()[0].name, std::string(254, 'n'));
  EXPECT_EQ(table.GetInt(0, 0), 9);

  const std::string rejected =
      Bytes().Raw(kHeader).I32(1).Descriptor(4, 3, std::string(255, 'n')).Str();
  try {
    ReadMemoryTableStream(rejected);
    FAIL() << "a 255-byte name was accepted";
  } catch (const IncorrectData& error) {
    EXPECT_STREQ(error.what(), "The data is incorrect");
  }
}

TEST(MemoryTableStream, DamagedStreamsRaise) {
  // Returns the builder by value: Descriptor hands back a reference to a temporary that ends with
  // the return statement. Callers append their row bytes to the copy.
  const auto one_field = [](int32_t size, int16_t code) {
    return Bytes().Raw(kHeader).I32(1).Descriptor(size, code, "f");
  };
  struct Case {
    const char* what;
    std::string stream;
    bool truncated;  // else incorrect
  };
  // A value that no stream may hold is incorrect; a plausible one whose bytes are missing is
  // truncated. A text of 3 in a field of 2 is incorrect although its bytes are there, while a
  // count of INT32_MAX is allowed by its descriptor and fails for want of data. Literals with zero
  // bytes use sv to keep their full length. With no fields a row takes no bytes, so a leftover
  // byte can belong to none.
  const Case cases[] = {
      {"empty", "", true},
      {"signature only", "Ver", true},
      {"negative field count", Bytes().Raw(kHeader).I32(-1).Str(), false},
      {"huge field count", Bytes().Raw(kHeader).I32(INT32_MAX).Raw("abcdefghi").Str(), true},
      {"type code 0", one_field(4, 0).Str(), false},
      {"type code 24", one_field(4, 24).Str(), false},
      {"type code -1", one_field(4, -1).Str(), false},
      {"integer of 8 bytes", one_field(8, 3).Str(), false},
      {"negative text length", one_field(-1, 1).Str(), false},
      {"name length 0", Bytes().Raw(kHeader).I32(1).I32(4).I16(3).I16(0).U8(0).Str(), false},
      {"name length -1", Bytes().Raw(kHeader).I32(1).I32(4).I16(3).I16(-1).U8(0).Str(), false},
      {"huge text count", one_field(INT32_MAX, 1).U8(1).I32(INT32_MAX).Raw("ab").Str(), true},
      {"negative text count", one_field(10, 1).U8(1).I32(-1).Str(), false},
      {"text over declared length", one_field(2, 1).U8(1).I32(3).Raw("abc").Str(), false},
      {"korean text over declared characters",
       one_field(1, 1).U8(1).I32(4).Raw("\xBB\xE7\xB0\xC7").Str(), false},
      {"wide text over declared length", one_field(1, 20).U8(1).I32(2).Raw("a\0b\0"sv).Str(),
       false},
      {"huge blob count", one_field(0, 13).I32(INT32_MAX).Raw("ab").Str(), true},
      {"negative blob count", one_field(0, 13).I32(INT32_MIN).Str(), false},
      {"wide text cut between bytes", one_field(4, 20).U8(1).I32(2).Raw("a\0b"sv).Str(), true},
      {"bytes after descriptors of no fields", Bytes().Raw(kHeader).I32(0).U8(0).Str(), false},
  };
  for (const Case& c : cases) {
    if (c.truncated) {
      EXPECT_THROW(ReadMemoryTableStream(c.stream), TruncatedData) << c.what;
    } else {
      EXPECT_THROW(ReadMemoryTableStream(c.stream), IncorrectData) << c.what;
    }
  }
}

TEST(MemoryTableStream, LenientReadingOfPresenceAndBlobSize) {
  // Any non-zero presence byte means a value; bytes after a null presence
  // byte are dropped; a blob field's declared size is not needed.
  const std::string stream = Bytes()
                                 .Raw(kHeader)
                                 .I32(2)
                                 .Descriptor(2, 4, "w")
                                 .Descriptor(240, 14, "m")
                                 .Raw("\x02\x05\x00"sv)  // presence byte 2, then 5
                                 .Blob("a")
                                 .Raw("\x00\x05\x00"sv)  // null, followed by 5
                                 .Blob("")
                                 .Str();
  const MemoryTable table = ReadMemoryTableStream(stream);
  EXPECT_EQ(table.GetInt(0, 0), 5);
  EXPECT_TRUE(table.IsNull(1, 0));
  EXPECT_EQ(table.RawValue(1, 0), std::string(2, '\0'));
  // The declared 240 is not kept: a memo field has size 0 in a table.
  EXPECT_EQ(table.Fields()[1].size, 0);
  EXPECT_TRUE(table.IsNull(1, 1));
}

}  // namespace
}  // namespace qmx
