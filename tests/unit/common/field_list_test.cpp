/*
 * Checks the list of "name=value" lines: parsing text into lines, looking up and changing values
 * by name, and writing the text back. Line order and the spelling of names are part of what is
 * compared.
 */
#include "common/field_list.h"

#include <gtest/gtest.h>

namespace qmx {
namespace {

TEST(FieldList, LookupIgnoresAsciiCaseAndFirstLineWins) {
  FieldList list = FieldList::FromText("UserId=kim\r\nuserid=lee\r\nMemo=a=b\r\n");
  EXPECT_EQ(list.Get("USERID"), "kim");
  EXPECT_EQ(list.Get("memo"), "a=b");  // the name ends at the first "="
  EXPECT_EQ(list.Get("Absent"), "");
  EXPECT_FALSE(list.Has("Absent"));
}

TEST(FieldList, SetReplacesInPlaceAppendsAndEmptyRemoves) {
  FieldList list = FieldList::FromText("A=1\r\nB=2\r\nC=3\r\n");
  // The replaced line keeps its place but takes the new spelling, "b" for "B". Setting an absent
  // name to an empty value adds nothing.
  list.Set("b", "20");
  list.Set("D", "4");
  list.Set("A", "");
  list.Set("Never", "");
  EXPECT_EQ(list.Text(), "b=20\r\nC=3\r\nD=4\r\n");
}

TEST(FieldList, SplitsAtEveryKindOfLineBreak) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // A break ends a line and does not open another, so "\r\n" alone is one empty line.
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\nc", {"a", "b", "c"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"\r\n", {""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FieldList::FromText(c.text).Lines(), c.lines) << "text: " << c.text;
  }
}

TEST(FieldList, NumberedEntriesOfAGroup) {
  FieldList list;
  list.SetEntry("UserId", 1, "kim");
  list.SetEntry("UserId", 2, "lee");
  list.Set("nCnt", "2");
  EXPECT_EQ(list.Text(), "UserId1=kim\r\nUserId2=lee\r\nnCnt=2\r\n");
  EXPECT_EQ(list.GetEntry("userid", 2), "lee");
  EXPECT_EQ(list.GetEntry("userid", 3), "");
}

TEST(FieldList, LineWithoutEqualsSignHasNoName) {
  FieldList list = FieldList::FromText("key-one\r\nkey-two\r\n");
  EXPECT_EQ(list.Get("key-one"), "");
  // The lines are still kept and counted, though no name finds them.
  EXPECT_EQ(list.Count(), 2u);
}

}  // namespace
}  // namespace qmx
