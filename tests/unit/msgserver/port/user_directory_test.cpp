/*
 * Fills a TUserDataList from server replies and checks what it gives back as entries, exact
 * lookups, group member lists and numbered text. Each test builds its own directory and calls
 * Refresh before reading, so no state passes between tests. The reply's nCnt decides how many
 * numbered user fields are taken, counting from 1. A second Refresh replaces what the first one
 * stored.
 */
#include "msgserver/port/user_directory.h"

#include <gtest/gtest.h>

#include "common/codepage.h"

namespace qmx::sv {
namespace {

FieldList Reply(std::initializer_list<std::pair<std::string, std::string>> lines) {
  FieldList reply;
  for (const auto& [name, value] : lines) reply.Set(name, value);
  return reply;
}

TEST(UserDirectory, RefreshTakesCountEntriesIntoTheOneGroup) {
  TUserDataList directory;
  // The third user lies beyond nCnt=2, so it must not become an entry. The position is read under
  // the reply's own spelling, postion, so that field name has to stay as it is.
  directory.Refresh(Reply({{"nCnt", "2"},
                           {"userId1", "kim"},
                           {"nickname1", "K"},
                           {"username1", Ko("김철수")},
                           {"mobile1", "010"},
                           {"linenum1", "201"},
                           {"postion1", Ko("변호사")},
                           {"email1", "kim@example.com"},
                           {"userId2", "lee"},
                           {"userId3", "park"}}));
  const std::vector<TUserData> entries = directory.Entries();
  ASSERT_EQ(entries.size(), 2u);
  const TUserData& kim = entries[0];
  // The reply carries no group fields; the directory itself puts each user into the one group, as
  // lee shows below with nothing but an id.
  EXPECT_EQ(kim.GroupId, "myGroupAll");
  EXPECT_EQ(kim.GroupName, Ko("전체"));
  EXPECT_EQ(kim.UserId, "kim");
  EXPECT_EQ(kim.NickName, "K");
  EXPECT_EQ(kim.UserName, Ko("김철수"));
  EXPECT_EQ(kim.Mobile, "010");
  EXPECT_EQ(kim.LineNum, "201");
  EXPECT_EQ(kim.Position, Ko("변호사"));
  EXPECT_EQ(kim.EMail, "kim@example.com");
  EXPECT_EQ(entries[1].UserId, "lee");
  EXPECT_EQ(entries[1].GroupName, Ko("전체"));
}

// As everywhere in field lists: names in any letter case, the first line of
// a name counting.
TEST(UserDirectory, RefreshReadsTheReplyAsAFieldList) {
  TUserDataList directory;
  directory.Refresh(FieldList::FromText(
      "NCNT=1\r\nUSERID1=kim\r\nuserId1=other\r\nNickName1=K\r\nPostion1=\r\n"));
  const std::vector<TUserData> entries = directory.Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].UserId, "kim");
  EXPECT_EQ(entries[0].NickName, "K");
  EXPECT_EQ(entries[0].Position, "");
}

TEST(UserDirectory, CountThatIsMissingOrNoNumberLeavesItEmptyWithFirmDetails) {
  // The whole text has to be a positive number: 2x is refused altogether rather than read as 2.
  for (std::string count : {"", "two", "-1", "0", "2x"}) {
    SCOPED_TRACE(count);
    TUserDataList directory;
    // One entry is loaded first, so an empty directory afterwards shows that the bad count cleared
    // the old list and did not merely add nothing.
    directory.Refresh(Reply({{"nCnt", "1"}, {"userId1", "kim"}}));
    directory.Refresh(Reply({{"nCnt", count}, {"userId1", "kim"}, {"firm_name", "Law"}}));
    EXPECT_TRUE(directory.Empty());
    EXPECT_EQ(directory.DirectoryText("kim"), "firm_name=Law\r\nnCnt=0\r\n");
  }
}

TEST(UserDirectory, LookupIsExact) {
  TUserDataList directory;
  directory.Refresh(Reply({{"nCnt", "1"}, {"userId1", "Kim"}}));
  EXPECT_TRUE(directory.Contains("Kim"));
  EXPECT_FALSE(directory.Contains("kim"));
  EXPECT_FALSE(directory.Contains("Ki"));
}

TEST(UserDirectory, TextNumbersTheOtherUsersThenFirmAndCount) {
  TUserDataList directory;
  directory.Refresh(Reply({{"nCnt", "3"},
                           {"userId1", "kim"},
                           {"userId2", "lee"},
                           {"nickname2", "L"},
                           {"mobile2", "010"},
                           {"userId3", "park"},
                           {"email3", "p@x"},
                           {"firm_owner", "Owner"},
                           {"tax_item", "Law"}}));
  const std::string group = "GroupName1=" + Ko("전체") + "\r\n";
  // Leaving kim out closes the gap in the numbering: lee moves from 2 to 1 and park from 3 to 2,
  // and nCnt gives the 2 users written, not the 3 stored. Fields without a value get no line, so
  // park has no NickName2.
  EXPECT_EQ(directory.DirectoryText("kim"), "GroupId1=myGroupAll\r\n" + group +
                                                "UserId1=lee\r\nNickName1=L\r\nMobile1=010\r\n"
                                                "GroupId2=myGroupAll\r\nGroupName2=" +
                                                Ko("전체") +
                                                "\r\nUserId2=park\r\nEMail2=p@x\r\n"
                                                "firm_owner=Owner\r\ntax_item=Law\r\nnCnt=2\r\n");
}

TEST(UserDirectory, GroupMembersLeaveTheSenderOut) {
  TUserDataList directory;
  directory.Refresh(
      Reply({{"nCnt", "3"}, {"userId1", "kim"}, {"userId2", "lee"}, {"userId3", "Kim"}}));
  // The sender is matched by exact letter case, so Kim stays in the list when kim is sending.
  EXPECT_EQ(directory.GroupMembers(kGroupAll, "kim"), (std::vector<std::string>{"lee", "Kim"}));
  EXPECT_TRUE(directory.GroupMembers("team", "kim").empty());
}

}  // namespace
}  // namespace qmx::sv
