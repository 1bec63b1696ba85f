/*
 * Pins the binary form of TUpFile, a list of file items kept as a zlib-compressed component
 * stream. The helpers at the top build streams byte by byte, independently of the writer, so
 * writer and reader are each checked against known bytes and not just against each other. Texts
 * are code page 949 in memory and UTF-8 or UTF-16 in the stream when not plain ASCII. The later
 * tests cover the load paths: ReadComponentStream and LoadFromFileChecked raise errors, while
 * LoadFromStream and LoadFromFile swallow them, and what the list holds after a failure is part of
 * the contract.
 */
#include "release/up_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/codepage.h"
#include "test_support.h"

namespace qmx {
namespace {

using namespace std::string_literals;

// Building blocks for hand-made streams.
std::string Short(std::string_view text) {
  // One length byte and then the text, so the text may have at most 255 bytes. Names of classes,
  // objects and properties are stored this way, without a type byte.
  return char(text.size()) + std::string(text);
}

std::string Int32(std::int32_t value) {
  std::string bytes;
  // Lowest byte first. The cast to unsigned gives negative values their two's complement bytes, so
  // -1 becomes FF FF FF FF.
  for (int i = 0; i < 4; ++i) bytes += char(static_cast<std::uint32_t>(value) >> (8 * i));
  return bytes;
}

std::string Type(ValueType type) {
  return std::string(1, char(type));
}
std::string TextValue(std::string_view ascii) {
  // The short text form with its type byte, for ASCII up to 255 bytes.
  return Type(ValueType::kText) + Short(ascii);
}
std::string Prop(std::string_view name, const std::string& value) {
  // The name carries no type byte of its own; the value must already start with one.
  return Short(name) + value;
}

std::string Stream(const std::string& properties) {
  // The first closing zero ends the property list, and the second says that no contained objects
  // follow. The s suffix matters: without it the literal would end at its first zero.
  return "TPF0" + Short("TUpFile") + Short("S1") + properties + "\0\0"s;
}

// A collection property; each item is given as its properties.
std::string Collection(std::string_view name, std::initializer_list<std::string> items) {
  std::string value = Type(ValueType::kCollection);
  // The byte 01 opens an item and a zero ends its properties; one more zero after the last item
  // closes the collection. An empty collection is thus the type byte and a single zero.
  for (const std::string& item : items) value += "\x01"s + item + "\0"s;
  return Prop(name, value + "\0"s);
}

TUpFileItem Item(std::string name, std::string version, double size = 0) {
  TUpFileItem item;
  item.uFileName = std::move(name);
  item.uFileVer = std::move(version);
  item.uFileSize = size;
  return item;
}

TUpFile ListOf(std::initializer_list<TUpFileItem> items) {
  TUpFile list;
  // Add returns a reference to the new item in the list, which the assignment then fills.
  for (const TUpFileItem& item : items) list.Items.Add() = item;
  return list;
}

TEST(UpFileStream, EmptyListHasTheDocumentedBytes) {
  TUpFile list;
  // The bytes 0D, 07, 05 and 0B are the lengths of the names after them, and 0E is the collection
  // type. "changeItems" is a separate literal because its "c" would otherwise be read as a further
  // hex digit of the escape. Both collections are written even when empty, but the empty FileName
  // is not.
  const std::string expected =
      "TPF0"
      "\x07TUpFile"
      "\x0DS202312315958"
      "\x05Items\x0E\x00"
      "\x0B"
      "changeItems\x0E\x00"
      "\x00\x00"s;
  EXPECT_EQ(list.WriteComponentStream("S202312315958"), expected);
}

TEST(UpFileStream, ObjectNameIsTheSaveTimeWithoutLeadingZeros) {
  // The parts are joined without padding: 2024, 1, 5, 9, 3, 7 and 45 give 20241593745.
  EXPECT_EQ(SaveObjectName({2024, 1, 5, 9, 3, 7, 45}), "S20241593745");
  EXPECT_EQ(SaveObjectName({2023, 12, 31, 23, 59, 58, 999}), "S20231231235958999");
  EXPECT_EQ(SaveObjectName({2024, 3, 1, 0, 0, 0, 0}), "S2024310000");
}

TEST(UpFileStream, ItemsAreWrittenInTableOrderWithoutDefaults) {
  TUpFile list;
  list.FileName = "/opt/tarvo/Data/QMX.SV";
  TUpFileItem& full = list.Items.Add();
  full.uType = "A";
  full.uDir = "Bin";
  full.uFileName = Ko("서버.exe");
  full.uFileVer = "1.0.2";
  full.uFileSize = 1234;
  list.Items.Add().uFileName = "a.dat";  // size 0, no kind: neither is written

  const std::string utf8_name = "서버.exe";
  // The size is an 80-bit extended number, lowest byte first. 1234 is 0x4D2, which shifted to the
  // top of the 64-bit mantissa begins 9A 40; its exponent is 16383 + 10 = 0x4009. That gives six
  // zeros, then 40 9A 09 40. The Korean name goes out as UTF-8 with a four-byte length.
  const std::string items =
      Type(ValueType::kCollection) + "\x01" + Prop("uType", TextValue("A")) +
      Prop("uDir", TextValue("Bin")) +
      Prop("uFileName", Type(ValueType::kUtf8Text) + Int32(utf8_name.size()) + utf8_name) +
      Prop("uFileVer", TextValue("1.0.2")) +
      Prop("uFileSize", Type(ValueType::kFloat) + "\x00\x00\x00\x00\x00\x00\x40\x9a\x09\x40"s) +
      "\0"s + "\x01" + Prop("uFileName", TextValue("a.dat")) + "\0"s + "\0"s;
  const std::string expected = "TPF0" + Short("TUpFile") + Short("S1") +
                               Prop("FileName", TextValue("/opt/tarvo/Data/QMX.SV")) +
                               Prop("Items", items) + Prop("changeItems", items) + "\0\0"s;
  // The one list is written twice, under Items and again under changeItems.
  EXPECT_EQ(list.WriteComponentStream("S1"), expected);
}

TEST(UpFileStream, TextTypeFollowsLengthAndBytes) {
  struct Case {
    std::string text;
    std::string value;
  };
  const std::string korean = Ko("가");  // UTF-8 EA B0 80
  // ASCII up to 255 bytes takes the form with a one-byte length, and from 256 on the one with four
  // bytes. Any other text is written as UTF-8 whatever its length, and its length counts bytes:
  // "a" and one Korean letter make 1 + 3 = 4.
  const Case cases[] = {
      {std::string(255, 'a'), "\x06\xFF"s + std::string(255, 'a')},
      {std::string(256, 'a'), "\x0C"s + Int32(256) + std::string(256, 'a')},
      {"a" + korean, "\x14"s + Int32(4) + "a\xEA\xB0\x80"},
      {std::string(300, 'b') + korean,
       "\x14"s + Int32(303) + std::string(300, 'b') + "\xEA\xB0\x80"},
  };
  for (const Case& c : cases) {
    std::string out;
    ComponentWriter writer(out);
    writer.WriteText(c.text);
    EXPECT_EQ(out, c.value);
    ComponentReader reader(out);
    // Reading turns the UTF-8 back into code page 949, so the round trip must end at the starting
    // bytes.
    EXPECT_EQ(reader.ReadText(), c.text);
  }
}

TEST(UpFileStream, ReaderAcceptsEveryTextAndNumberForm) {
  std::string wide_bytes;
  // UTF-16 with the low byte first. The length put before it below is 2, since wide text counts
  // units and not its 4 bytes.
  for (char16_t c : std::u16string(u"가A")) wide_bytes += {char(c & 0xFF), char(c >> 8)};
  const std::string utf8 = "한글.dll";
  // The four items use different forms for text and size: FB is -5 in one byte, 00 80 is -32768 in
  // two, and the extended number with mantissa C0 and exponent 3FFF is 1.5. UFILEVER shows that
  // property names are matched without regard to case.
  const std::string items =
      Type(ValueType::kCollection) + "\x01" +
      Prop("uType", Type(ValueType::kWideText) + Int32(2) + wide_bytes) +
      Prop("uFileSize", Type(ValueType::kInt8) + "\xFB") + "\0"s + "\x01" +
      Prop("uDir", Type(ValueType::kLongText) + Int32(3) + "Bin") +
      Prop("uFileSize", Type(ValueType::kInt16) + "\x00\x80"s) + "\0"s + "\x01" +
      Prop("uFileName", Type(ValueType::kUtf8Text) + Int32(utf8.size()) + utf8) +
      Prop("uFileSize", Type(ValueType::kInt32) + Int32(100000)) + "\0"s + "\x01" +
      Prop("UFILEVER", TextValue("2.1")) +
      Prop("uFileSize", Type(ValueType::kFloat) + "\x00\x00\x00\x00\x00\x00\x00\xC0\xFF\x3F"s) +
      "\0"s + "\0"s;
  // An item may be preceded by its index, as an integer of any width.
  for (const std::string& index : {""s, "\x02\x00"s, "\x03\x05\x00"s, "\x04"s + Int32(7)}) {
    std::string with_index = items;
    // Position 1 lies between the collection's type byte and the 01 of the first item, so only
    // that item gets an index. Its value must have no effect on the order or count.
    with_index.insert(1, index);
    TUpFile list;
    list.ReadComponentStream(Stream(Prop("Items", with_index)));
    ASSERT_EQ(list.Items.Count(), 4);
    EXPECT_EQ(list.Items[0].uType, Ko("가A"));
    EXPECT_EQ(list.Items[0].uFileSize, -5);
    EXPECT_EQ(list.Items[1].uDir, "Bin");
    EXPECT_EQ(list.Items[1].uFileSize, -32768);
    EXPECT_EQ(list.Items[2].uFileName, Ko("한글.dll"));
    EXPECT_EQ(list.Items[2].uFileSize, 100000);
    EXPECT_EQ(list.Items[3].uFileVer, "2.1");
    EXPECT_EQ(list.Items[3].uFileSize, 1.5);
  }
}

TEST(UpFileStream, DamagedValuesRaiseWithoutHugeAllocations) {
  // Wraps a single property in an otherwise sound stream, so that an error can come only from that
  // property.
  const auto read = [](const std::string& item) {
    TUpFile list;
    list.ReadComponentStream(Stream(Collection("Items", {item})));
  };
  // The declared length is far beyond the few bytes that follow. A negative length, as in the next
  // check, counts as a format error instead of missing data.
  EXPECT_THROW(read(Prop("uDir", Type(ValueType::kLongText) + Int32(0x7FFFFFFF))), TruncatedData);
  EXPECT_THROW(read(Prop("uDir", Type(ValueType::kUtf8Text) + Int32(-1))), ComponentFormatError);
  // 0x40000000 units are 2^31 bytes, one more than a signed 32-bit count can hold, so doubling the
  // length in such a type would overflow.
  EXPECT_THROW(read(Prop("uDir", Type(ValueType::kWideText) + Int32(0x40000000) + "ab")),
               TruncatedData);
  // Three mismatches: a number for a text property, a text for a number property, and a property
  // that the item does not have.
  EXPECT_THROW(read(Prop("uDir", Type(ValueType::kFloat))), ComponentFormatError);
  EXPECT_THROW(read(Prop("uFileSize", TextValue("1"))), ComponentFormatError);
  EXPECT_THROW(read(Prop("uColor", TextValue("red"))), ComponentFormatError);
  // C3 opens a two-byte character that is missing its second byte. The emoji in the next check is
  // good UTF-8 but has no place in code page 949; both raise CodePageError.
  EXPECT_THROW(read(Prop("uDir", Type(ValueType::kUtf8Text) + Int32(1) + "\xC3")), CodePageError);
  EXPECT_THROW(read(Prop("uDir", Type(ValueType::kUtf8Text) + Int32(4) + "😀")), CodePageError);

  TUpFile list;
  EXPECT_THROW(list.ReadComponentStream("TPF1" + Short("TUpFile")), ComponentFormatError);
  // The class name promises 7 bytes and only 3 follow.
  EXPECT_THROW(list.ReadComponentStream("TPF0\x07TUp"), TruncatedData);
}

TEST(UpFileItems, IndexOfFileComparesExactly) {
  TUpFile list = ListOf({Item("QMX.DLL", "1"), Item("DsQMX.exe", "2"), Item("QMX.DLL", "3")});
  // With a name that occurs twice, the first position wins.
  EXPECT_EQ(list.Items.IndexOfFile("QMX.DLL"), 0);
  EXPECT_EQ(list.Items.IndexOfFile("DsQMX.exe"), 1);
  EXPECT_EQ(list.Items.IndexOfFile("qmx.dll"), -1);
  EXPECT_EQ(list.Items.IndexOfFile("QMX.DLL "), -1);
  EXPECT_EQ(list.Items.IndexOfFile(""), -1);
}

TEST(UpFileItems, AddKeepsEarlierItemsInPlace) {
  TUpFileItems items;
  TUpFileItem& first = items.Add();
  for (int i = 0; i < 1000; ++i) items.Add();
  // Writes through a reference taken before a thousand further calls of Add, so the container may
  // not move its items as it grows.
  first.uFileName = "first";
  EXPECT_EQ(items.Items(0).uFileName, "first");
  EXPECT_EQ(items.Count(), 1001);
  // With 1001 items the last valid index is 1000; both ends of the range are checked.
  EXPECT_THROW(items.Items(1001), std::out_of_range);
  EXPECT_THROW(items.Items(-1), std::out_of_range);

  TUpFileItems copy;
  // Assignment must copy the items themselves: if the two lists shared them, the change below
  // would show up in both.
  copy = items;
  copy[0].uFileName = "changed";
  EXPECT_EQ(items[0].uFileName, "first");
}

// Gives each file test a temporary folder of its own. PathOf only forms a path there and creates
// nothing.
class UpFileLoad : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return (folder_.Path() / name).string(); }
  test::TempFolder folder_;
};

TEST_F(UpFileLoad, SavedFileIsTheCompressedStreamAndLoadsBack) {
  TUpFile list = ListOf({Item(Ko("사건관리.exe"), "1.10", 2.5e6), Item("QMX.DLL", "1.9", 0)});
  list.Items[0].uDir = "Bin";
  list.Items[0].uFileKind = Ko("서버");
  // 400 characters exceed the one-byte length, so the longer text form also passes through the
  // file.
  list.Items[1].uType = std::string(400, 'x');
  list.FileName = PathOf("QMX.SV");
  const SaveTime time{2024, 2, 29, 13, 5, 0, 7};
  list.SaveToFile(time);

  const std::string file = test::ReadTextFile(list.FileName);
  ASSERT_GE(file.size(), 2u);
  EXPECT_EQ(file.substr(0, 2), "\x78\xDA");  // zlib header of level 9
  // The fixed time makes the object name predictable: 2024, 2, 29, 13, 5, 0 and 7 joined without
  // padding.
  EXPECT_EQ(InflateComponentStream(file), list.WriteComponentStream("S202422913507"));

  // Loaded from a copy elsewhere: the stored path does not replace the one set.
  std::filesystem::copy_file(list.FileName, PathOf("copy.SV"));
  // Starts with an item of its own, so equal lists afterwards show that loading replaced it and
  // did not append.
  TUpFile loaded = ListOf({Item("old", "0")});
  loaded.FileName = PathOf("copy.SV");
  loaded.LoadFromFile();
  EXPECT_EQ(loaded.Items, list.Items);
  EXPECT_EQ(loaded.FileName, PathOf("copy.SV"));
}

TEST_F(UpFileLoad, WhatCannotBeReadLeavesTheListAlone) {
  test::WriteTextFile(PathOf("plain.SV"), "this is not zlib data");
  // One byte more inflated than allowed; level 1 keeps the test quick.
  const std::string zeros(kMaxComponentStreamSize + 1, '\0');
  // compressBound gives the worst case to allocate. compress2 then stores the real length in
  // bomb_size, and the resize cuts the buffer to it.
  uLongf bomb_size = compressBound(zeros.size());
  std::string bomb(bomb_size, '\0');
  ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(bomb.data()), &bomb_size,
                      reinterpret_cast<const Bytef*>(zeros.data()), zeros.size(), 1),
            Z_OK);
  bomb.resize(bomb_size);
  test::WriteTextFile(PathOf("bomb.SV"), bomb);
  const std::string good = DeflateComponentStream(Stream(Collection("Items", {""})));
  // A zlib stream ends with a four-byte checksum. Cutting one byte leaves the compressed data
  // whole but the end incomplete, and that must still count as damage.
  test::WriteTextFile(PathOf("truncated.SV"), good.substr(0, good.size() - 1));

  struct Case {
    const char* name;
    const char* reason;  // part of the error that the checked load raises
  };
  for (const Case& c :
       {Case{"missing.SV", "does not exist"}, Case{"plain.SV", "not a valid zlib"},
        Case{"bomb.SV", "larger than the limit"}, Case{"truncated.SV", "ends too early"}}) {
    SCOPED_TRACE(c.name);
    TUpFile list = ListOf({Item("keep.me", "1")});
    list.FileName = PathOf(c.name);
    // The plain load hides the failure and the checked one names it. The unchanged list is
    // verified between the two, so it shows the effect of the plain load alone.
    EXPECT_NO_THROW(list.LoadFromFile());
    EXPECT_EQ(list.Items, ListOf({Item("keep.me", "1")}).Items);
    try {
      list.LoadFromFileChecked();
      ADD_FAILURE() << "no error";
    } catch (const ComponentFileError& error) {
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
    }
  }
}

TEST_F(UpFileLoad, SaveToAnUnwritablePathWritesNothingAndRaisesNothing) {
  TUpFile list = ListOf({Item("a", "1")});
  list.FileName = PathOf("no-such-folder/QMX.SV");
  EXPECT_NO_THROW(list.SaveToFile());
  // The missing folder is not created on the way either.
  EXPECT_FALSE(std::filesystem::exists(list.FileName));
  list.FileName = folder_.Path().string();  // a folder
  EXPECT_NO_THROW(list.SaveToFile());
  EXPECT_TRUE(std::filesystem::is_directory(list.FileName));
}

TEST(UpFileStreamLoad, CollectionsReplaceOnlyWhenTheyHoldItems) {
  const std::string a = Prop("uFileName", TextValue("a"));
  const std::string b = Prop("uFileName", TextValue("b"));
  struct Case {
    const char* what;
    std::string properties;
    std::vector<std::string> names;  // uFileName of each item after the load
  };
  // Both collections fill the same list in stream order, and each one that holds items replaces
  // what is there. In "second fills again" the list goes from old1 and old2 to a and then to b. An
  // empty collection changes nothing.
  const Case cases[] = {
      {"both empty", Collection("Items", {}) + Collection("changeItems", {}), {"old1", "old2"}},
      {"both hold the same",
       Collection("Items", {a, b}) + Collection("changeItems", {a, b}),
       {"a", "b"}},
      {"second fills again", Collection("Items", {a}) + Collection("changeItems", {b}), {"b"}},
      {"empty second keeps first",
       Collection("Items", {a, b}) + Collection("changeItems", {}),
       {"a", "b"}},
      {"only a stored path", Prop("FileName", TextValue("C:\\old\\QMX.SV")), {"old1", "old2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TUpFile list = ListOf({Item("old1", "1"), Item("old2", "1")});
    list.FileName = "/keep/this";
    list.LoadFromStream(DeflateComponentStream(Stream(c.properties)));
    // Stops the test on a wrong count, because the loop below uses the list's count to index the
    // names.
    ASSERT_EQ(list.Items.Count(), static_cast<int>(c.names.size()));
    for (int i = 0; i < list.Items.Count(); ++i) EXPECT_EQ(list.Items[i].uFileName, c.names[i]);
    // A path stored in the stream is read past and does not replace the one set by the caller.
    EXPECT_EQ(list.FileName, "/keep/this");
  }
}

TEST(UpFileStreamLoad, AnErrorKeepsWhatWasReadBeforeIt) {
  const std::string a = Prop("uFileName", TextValue("a")) + Prop("uFileVer", TextValue("1"));
  const std::string bad_utf8 = Type(ValueType::kUtf8Text) + Int32(1) + "\xFF";
  struct Case {
    const char* what;
    std::string stream;
    int count;
    std::string last_name;
  };
  const std::string items_a = Collection("Items", {a});
  const std::string b_then_more =
      Stream(items_a + Collection("changeItems", {Prop("uFileName", TextValue("b")) +
                                                  Prop("uFileVer", TextValue("2"))}));
  // The search starts at "changeItems" and so skips the uFileVer of the first collection. Three
  // more characters leave the property name cut after "uFi", when item b already has its file
  // name.
  const std::string cut_in_change_items =
      b_then_more.substr(0, b_then_more.find("uFileVer", b_then_more.find("changeItems")) + 3);
  std::string contained_object = Stream(items_a);
  // Overwrites the zero that says no contained objects follow, so the reader finds something after
  // the properties.
  contained_object.back() = 'x';
  // Items are added before their properties are read, so a half-read one stays and counts: with a
  // whole and b broken, the count is 2 and the last name b. A first item that is damaged at its
  // start leaves the list already emptied, with a count of 0. A value that is no collection fails
  // before the list is touched, so both old items remain.
  const Case cases[] = {
      {"unknown item property",
       Stream(Collection("Items",
                         {a, Prop("uFileName", TextValue("b")) + Prop("uBogus", TextValue("x"))})),
       2, "b"},
      {"bad UTF-8 in the second item",
       Stream(Collection("Items",
                         {a, Prop("uFileName", TextValue("c")) + Prop("uFileVer", bad_utf8)})),
       2, "c"},
      {"unknown property after the items", Stream(items_a + Prop("Owner", TextValue("x"))), 1, "a"},
      {"cut inside the second collection", cut_in_change_items, 1, "b"},
      {"stream ends after the items", "TPF0" + Short("TUpFile") + Short("S1") + items_a, 1, "a"},
      {"contained object after the properties", contained_object, 1, "a"},
      {"damaged first item still empties", Stream(Prop("Items", "\x0E\x07"s)), 0, ""},
      {"not a collection", Stream(Prop("Items", TextValue("x"))), 2, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TUpFile list = ListOf({Item("older", "1"), Item("old", "1")});
    EXPECT_THROW(list.ReadComponentStream(c.stream), std::runtime_error);
    TUpFile swallowed = ListOf({Item("older", "1"), Item("old", "1")});
    // The same bytes, now compressed, through the call that swallows the error: both lists must
    // end up in the same state.
    EXPECT_NO_THROW(swallowed.LoadFromStream(DeflateComponentStream(c.stream)));
    for (const TUpFile* loaded : {&list, &swallowed}) {
      ASSERT_EQ(loaded->Items.Count(), c.count);
      // With no items there is no last one to look at.
      if (c.count > 0) {
        EXPECT_EQ(loaded->Items[c.count - 1].uFileName, c.last_name);
      }
    }
  }
}

TEST(UpFileStreamLoad, NoStreamDoesNothing) {
  TUpFile list = ListOf({Item("a", "1")});
  // Both no value and an empty text mean there is nothing to load; neither raises an error or
  // clears the list.
  list.LoadFromStream(std::nullopt);
  list.LoadFromStream("");
  EXPECT_EQ(list.Items.Count(), 1);
}

}  // namespace
}  // namespace qmx
