// The office's user directory as clients and the message server read it.
#include <gtest/gtest.h>

#include <string>

#include "common/codepage.h"
#include "common/field_list.h"
#include "people_test_database.h"

namespace qmx::testing {
namespace {

// Reads the user directory of a small office through the database operations and checks the
// numbered fields of the replies. Each test adds its own users, and groups where needed, then
// sends a request and looks up names such as userId1, in which the digit is the place in the list.
// The office details come from the test database itself, since no test here writes them.
class UsersDirectoryTest : public ::testing::Test {
 protected:
  PeopleTestDatabase db_{"qmx_people_users"};
};

TEST_F(UsersDirectoryTest, EmptyDirectoryRepliesNothing) {
  for (const char* proc : {"getAllUserStrings", "getAllLawyerAnd", "getUserInfo"}) {
    // One set of fields serves the three operations: Firm asks for the office details and userId
    // names a user who does not exist. With no user to list, even the office details stay out.
    FieldList fields;
    fields.Set("Firm", "True");
    fields.Set("userId", "nobody");
    const DbReply reply = db_.Call(proc, fields);
    ASSERT_TRUE(reply.Received()) << reply.failure;
    EXPECT_EQ(reply.Status(), proc);
    EXPECT_TRUE(reply.ReplyText().Empty()) << proc << ": " << reply.ReplyText().Text();
    // The count is left out altogether rather than sent as 0.
    EXPECT_FALSE(reply.ReplyText().Has("nCnt")) << proc;
  }
}

TEST_F(UsersDirectoryTest, AllUserStringsWritesOfficeDetailsOnlyWhenFirmIsTrue) {
  db_.AddUser("a_lee", "Lee", Ko("변호사"));
  db_.AddUser("b_kim", "Kim", Ko("사무장"));
  // True in any mix of letter case and -1 switch the office details on; 0, False and also Y leave
  // them out. The user fields do not depend on it.
  const struct {
    const char* firm;
    bool with_office;
  } cases[] = {{"True", true},   {"tRUE", true}, {"-1", true},
               {"False", false}, {"0", false},   {"Y", false}};
  for (const auto& c : cases) {
    FieldList fields;
    fields.Set("Firm", c.firm);
    const DbReply reply = db_.Call("getAllUserStrings", fields);
    ASSERT_TRUE(reply.Received()) << reply.failure;
    EXPECT_EQ(reply.Status(), "getAllUserStrings");
    const FieldList text = reply.ReplyText();
    EXPECT_EQ(text.Get("firm_name"), c.with_office ? "Firm One" : "") << c.firm;
    EXPECT_EQ(text.Get("tax_name"), c.with_office ? "Tax One" : "") << c.firm;
    EXPECT_EQ(text.Get("userId1"), "a_lee") << c.firm;
    EXPECT_EQ(text.Get("username1"), "Lee") << c.firm;
    EXPECT_EQ(text.Get("nickname2"), "Kim-nick") << c.firm;
    EXPECT_EQ(text.Get("postion2"), Ko("사무장")) << c.firm;
    EXPECT_EQ(text.Get("nCnt"), "2") << c.firm;
    // The count closes the text, after the users it counts.
    EXPECT_EQ(text.Lines().back(), "nCnt=2") << c.firm;
  }
}

TEST_F(UsersDirectoryTest, LawyersAreNumberedApartByTheirPosition) {
  db_.AddUser("a_lee", "Lee", Ko("변호사"));
  db_.AddUser("b_kim", "Kim", Ko("사무장"));
  db_.AddUser("c_park", "Park", Ko("대표변호사"));
  db_.AddUser("d_choi", "Choi", "");
  FieldList fields;
  fields.Set("Firm", "0");
  const DbReply reply = db_.Call("getAllLawyerAnd", fields);
  ASSERT_TRUE(reply.Received()) << reply.failure;
  EXPECT_EQ(reply.Status(), "getAllLawyerAnd");
  const FieldList text = reply.ReplyText();
  // Two lists run with counters of their own. Positions with the word for lawyer in them, alone or
  // as the end of a longer title, fill the Lawyer fields, so a_lee and c_park become 1 and 2.
  // b_kim and d_choi, whose position is empty, become users 1 and 2. The empty third places show
  // that neither list runs on, and nCnt leaves the lawyers out.
  const struct {
    const char* name;
    std::string value;
  } expected[] = {
      {"LawyerId1", "a_lee"},
      {"Lawyername1", "Lee"},
      {"Lawyerpostion1", Ko("변호사")},
      {"LawyerId2", "c_park"},
      {"Lawyernick2", "Park-nick"},
      {"userId1", "b_kim"},
      {"username1", "Kim"},
      {"userId2", "d_choi"},
      {"userId3", ""},
      {"LawyerId3", ""},
      {"firm_name", ""},
      {"nCnt", "2"},
      {"LCnt", "2"},
  };
  for (const auto& e : expected) EXPECT_EQ(text.Get(e.name), e.value) << e.name;
}

TEST_F(UsersDirectoryTest, UserInfoAndFirmOverviewNumberMembersAcrossGroups) {
  db_.AddUser("a_lee", "Lee", Ko("변호사"));
  db_.AddUser("b_kim", "Kim", Ko("사무장"));
  db_.Execute(
      "insert into tbl_group (groupId, groupname, grouptype) values ('g1', 'One', 'DB'), "
      "('g2', 'Two', 'DB'), ('g3', 'Three', 'DB')");
  // a_lee is in g1 and g2 but not in g3. The overview for a_lee must therefore count two groups
  // and three memberships, leaving out both g3 and b_kim's place in it.
  db_.Execute(
      "insert into tbl_group_user (groupId, userId, chkSuit, chkSch, chkClient) values "
      "('g1', 'a_lee', 'Y', 'N', 'Y'), ('g1', 'b_kim', 'N', 'Y', 'N'), "
      "('g2', 'a_lee', 'Y', 'Y', 'Y'), ('g3', 'b_kim', 'Y', 'Y', 'Y')");

  FieldList info_fields;
  info_fields.Set("userId", "b_kim");
  const FieldList info = db_.Call("getUserInfo", info_fields).ReplyText();
  EXPECT_EQ(info.Get("userId"), "b_kim");
  EXPECT_EQ(info.Get("firm_name"), "Firm One");
  EXPECT_EQ(info.Lines().front(), "firm_name=Firm One");

  FieldList fields;
  fields.Set("UserId", "a_lee");
  const DbReply reply = db_.Call("getFirmStrings", fields);
  ASSERT_TRUE(reply.Received()) << reply.failure;
  EXPECT_EQ(reply.Status(), "getFirmStrings");
  const FieldList text = reply.ReplyText();
  EXPECT_EQ(text.Get("fname"), "Firm One");
  EXPECT_EQ(text.Get("tname"), "Tax One");
  EXPECT_EQ(text.Get("uId2"), "b_kim");
  EXPECT_EQ(text.Get("un1"), "Lee");
  EXPECT_EQ(text.Get("UCnt"), "2");
  EXPECT_EQ(text.Get("GCnt"), "2");
  EXPECT_EQ(text.Get("GUCnt"), "3");
  // Members follow their group's place in the list, numbered on across groups.
  const std::string first = text.Get("GI1");
  // The order of the groups is left open, so the expected numbers are worked out from whichever
  // comes first: g1 brings two members, g2 one.
  const int first_members = first == "g1" ? 2 : 1;
  // With g1 first, members 1 and 2 belong to g1 and 3 to g2; with g2 first, 1 belongs to g2 and 2
  // and 3 to g1.
  for (int m = 1; m <= 3; ++m) {
    EXPECT_EQ(text.GetEntry("GUGId", m), m <= first_members ? first : text.Get("GI2")) << m;
  }
  // a_lee comes first within g1, so the number is 1 when g1 leads and 2 when the single member of
  // g2 stands before it.
  const int a_in_g1 = first == "g1" ? 1 : 2;
  EXPECT_EQ(text.GetEntry("GUUId", a_in_g1), "a_lee");
  // The rights are sent as -1 for Y and 0 for N; a_lee has Y, N and Y in g1.
  EXPECT_EQ(text.GetEntry("GUSu", a_in_g1), "-1");
  EXPECT_EQ(text.GetEntry("GUSc", a_in_g1), "0");
  EXPECT_EQ(text.GetEntry("GUCl", a_in_g1), "-1");
}

}  // namespace
}  // namespace qmx::testing
