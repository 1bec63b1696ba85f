// The option values through DsQMX over TCP: read back to back with their
// sizes, stored from one upload block cut at the sizes of the request.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "isam_test_program.h"

namespace qmx::testing {
namespace {

// Checks GetOption and SetOption against the option table itself: rows are put in and read back
// directly in the store, while requests go through DsQMX as user kim. Both operations number their
// kinds Kind1, Kind2 and so on, and pass the values as one run of bytes without separators, so
// only the sizes tell where a value ends.
class IsamOptionsTest : public IsamProgramTest {
 protected:
  void AddOption(std::string_view kind, std::string_view user, const std::string& bytes) {
    // Bound as bytes because a value may contain zero bytes. In the statement the column name is
    // quoted, since VALUES is an SQL keyword.
    const SqlParam params[] = {SqlParam::Text(kind), SqlParam::Text(user), SqlParam::Bytes(bytes)};
    Store().Execute("insert into tbl_option (Kind, User_Id, \"Values\") values (?, ?, ?)", params);
  }

  // Every stored value: "kind/user" -> bytes.
  std::map<std::string, std::string> Stored() {
    std::map<std::string, std::string> values;
    for (const auto& row : Store().Query("select Kind, User_Id, \"Values\" from tbl_option").rows)
      values[row[0].value_or("") + "/" + row[1].value_or("")] = row[2].value_or("");
    return values;
  }

  // The count is given apart from the numbered fields, as nCnt, and must match how many of them
  // the caller lists.
  static FieldList OptionFields(
      std::string_view count,
      std::initializer_list<std::pair<std::string_view, std::string>> more) {
    FieldList fields = Fields(more);
    fields.Set("User_Id", "kim");
    fields.Set("nCnt", count);
    return fields;
  }
};

TEST_F(IsamOptionsTest, ValuesOfTheKindsThatExistBackToBack) {
  // The length 3 is needed: without it the string would end at the zero byte.
  AddOption("grid", "kim", std::string("\x01\0\xff", 3));
  // The kind exists, but for another user, so kim's request must pass over it.
  AddOption("color", "lee", "not kim's");
  AddOption("font", "kim", "Gulim 9");
  const DbReply reply = Send(
      "GetOption", OptionFields("3", {{"Kind1", "grid"}, {"Kind2", "color"}, {"Kind3", "font"}}));
  ASSERT_EQ(reply.Status(), "GetOption") << reply.failure;
  // Found kinds keep their number from the request, so Kind2 is simply missing. The closing Kind=3
  // repeats the count asked for, not the two found; the request below gets Kind=1 with nothing
  // found.
  EXPECT_EQ(ReplyLines(reply), (std::vector<std::string>{"Kind1=3", "Kind3=7", "Kind=3"}));
  EXPECT_EQ(reply.file, std::string("\x01\0\xff", 3) + "Gulim 9");

  const DbReply none = Send("GetOption", OptionFields("1", {{"Kind1", "color"}}));
  ASSERT_EQ(none.Status(), "GetOption") << none.failure;
  EXPECT_EQ(ReplyLines(none), std::vector<std::string>{"Kind=1"});
  EXPECT_FALSE(none.fields.Has("FileSize"));
}

// A kind of size 0 takes no bytes; the next one's value starts where the
// one before it ended.
TEST_F(IsamOptionsTest, StoredValuesAreAddedOrReplaced) {
  AddOption("font", "kim", "old");
  // The block has 10 bytes: grid takes the first 4, color none, and font the 6 after them.
  const DbReply reply = Send("SetOption",
                             OptionFields("3", {{"Kind1", "grid"},
                                                {"FileSize1", "4"},
                                                {"Kind2", "color"},
                                                {"FileSize2", "0"},
                                                {"Kind3", "font"},
                                                {"FileSize3", "6"}}),
                             std::string("g\0r\n", 4) + "Batang");
  ASSERT_EQ(reply.Status(), "SetOption") << reply.failure;
  EXPECT_EQ(reply.fields.Get("FieldValue"), "");
  // No row appears for color with its size 0, and font's old value is replaced rather than joined
  // by a second one.
  EXPECT_EQ(Stored(), (std::map<std::string, std::string>{{"grid/kim", std::string("g\0r\n", 4)},
                                                          {"font/kim", "Batang"}}));
  EXPECT_TRUE(UploadsGone());
}

// Sizes beyond the block fail before anything is stored, also the values
// that did fit.
TEST_F(IsamOptionsTest, WithoutValuesOrWithTooFewBytesNothingIsStored) {
  AddOption("font", "kim", "old");
  // The sizes ask for 6 + 4 = 10 bytes and the block has 7, so font would fit but grid would get
  // only one of its four.
  const struct {
    const char* what;
    std::optional<std::string> upload;
  } kCases[] = {{"no upload", std::nullopt}, {"sizes past the end", "Batang!"}};
  for (const auto& c : kCases) {
    const DbReply reply = Send(
        "SetOption",
        OptionFields(
            "2", {{"Kind1", "font"}, {"FileSize1", "6"}, {"Kind2", "grid"}, {"FileSize2", "4"}}),
        c.upload);
    EXPECT_EQ(reply.Status(), "Error") << c.what << reply.failure;
    EXPECT_EQ(Stored(), (std::map<std::string, std::string>{{"font/kim", "old"}})) << c.what;
    // The upload is cleared away after a failure as well as after a success.
    EXPECT_TRUE(UploadsGone()) << c.what;
  }
}

}  // namespace
}  // namespace qmx::testing
