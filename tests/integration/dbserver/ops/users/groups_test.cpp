// User groups: making, renaming, deleting them, and the lists that depend on
// the members' rights.
#include <gtest/gtest.h>

#include <string>

#include "common/codepage.h"
#include "common/field_list.h"
#include "common/memory_table_stream.h"
#include "people_test_database.h"
#include "sql/sql_text.h"

namespace qmx::testing {
namespace {

// Flags are request texts rather than booleans, because the tests send several spellings: "1",
// "-1", "True" and "TRUE" are stored as Y, while "0", "False", "false" and even "Y" are stored as
// N.
struct Member {
  const char* user_id;
  const char* suit;
  const char* sch;
  const char* client;
  const char* alert;
};

// Numbers the members from 1 in list order and puts the total in nCnt, so three members give
// entries 1 to 3 and nCnt "3". An empty list gives nCnt "0" and no entries.
FieldList GroupFields(const char* group_id, const char* name,
                      std::initializer_list<Member> members) {
  FieldList fields;
  fields.Set("groupId", group_id);
  fields.Set("groupname", name);
  int n = 0;
  for (const Member& m : members) {
    ++n;
    fields.SetEntry("userId", n, m.user_id);
    fields.SetEntry("chkSuit", n, m.suit);
    fields.SetEntry("chkSch", n, m.sch);
    fields.SetEntry("chkClient", n, m.client);
    fields.SetEntry("chkAlert", n, m.alert);
  }
  fields.Set("nCnt", std::to_string(n));
  return fields;
}

class GroupsTest : public ::testing::Test {
 protected:
  // The expected status is the operation's own name, and the outcome travels separately in Rtn, so
  // a refusal such as "Dup" still passes the status check. EXPECT is used because gtest's ASSERT
  // macros cannot return from a non-void function.
  std::string Rtn(const char* proc, const FieldList& fields) {
    const DbReply reply = db_.Call(proc, fields);
    EXPECT_EQ(reply.Status(), proc) << reply.failure;
    return reply.ReplyText().Get("Rtn");
  }
  // Counts the rows of all groups together and returns text, so callers compare with "1" rather
  // than 1.
  std::string Count(const char* table) {
    return db_.One("select count(*) from " + QuoteIdentifier(table));
  }

  // gtest builds a new fixture for each test, so this object is constructed again for each of
  // them.
  PeopleTestDatabase db_{"qmx_people_groups"};
};

TEST_F(GroupsTest, AddRefusesATakenNameAndEditMayKeepItsOwn) {
  EXPECT_EQ(Rtn("addGroupUser",
                GroupFields("g1", "Team",
                            {{"a", "True", "0", "-1", "False"}, {"b", "Y", "1", "false", "TRUE"}})),
            "Ok");
  // The request carries no grouptype; the value is filled in on the server side.
  EXPECT_EQ(db_.One("select grouptype from tbl_group where groupId = 'g1'"), "DB");
  // Member a sent "True", "0", "-1", "False", which gives Y, N, Y, N.
  EXPECT_EQ(db_.One("select concat(chkSuit, chkSch, chkClient, chkAlert) from tbl_group_user "
                    "where userId = 'a'"),
            "YNYN");
  // Member b sent "Y", "1", "false", "TRUE". The letter Y is the stored form but not an accepted
  // request form, so the first flag becomes N.
  EXPECT_EQ(db_.One("select concat(chkSuit, chkSch, chkClient, chkAlert) from tbl_group_user "
                    "where userId = 'b'"),
            "NYNY");

  // The same name again: nothing changes.
  EXPECT_EQ(Rtn("addGroupUser", GroupFields("g2", "Team", {{"c", "1", "1", "1", "1"}})), "Dup");
  EXPECT_EQ(Count("tbl_group"), "1");
  // Still a and b only: member c of the refused request must leave no row behind.
  EXPECT_EQ(Count("tbl_group_user"), "2");

  // Keeping its own name is no duplicate; the members are replaced.
  EXPECT_EQ(Rtn("editGroupUser", GroupFields("g1", "Team", {{"c", "1", "1", "1", "1"}})), "Ok");
  EXPECT_EQ(db_.One("select group_concat(userId) from tbl_group_user where groupId = 'g1'"), "c");

  // A group without members is accepted and adds no member row.
  EXPECT_EQ(Rtn("addGroupUser", GroupFields("g2", "Other", {})), "Ok");
  // "Team" belongs to g1, so g2 may not take it. Neither the new name nor member d may be written;
  // the one remaining row is c in g1.
  EXPECT_EQ(Rtn("editGroupUser", GroupFields("g2", "Team", {{"d", "1", "1", "1", "1"}})), "Dup");
  EXPECT_EQ(db_.One("select groupname from tbl_group where groupId = 'g2'"), "Other");
  EXPECT_EQ(Count("tbl_group_user"), "1");
}

TEST_F(GroupsTest, RightsChooseTheGroupsAndMembersOfADataKind) {
  // Only a has the title 변호사 (lawyer), and a is also the UserId of the requests below, so a shows
  // up in LCnt and never in nCnt.
  db_.AddUser("a", "Lee", Ko("변호사"));
  db_.AddUser("b", "Kim", Ko("사무장"));
  db_.AddUser("c", "Park", Ko("사무원"));
  ASSERT_EQ(Rtn("addGroupUser", GroupFields("g1", "Team",
                                            {{"a", "1", "0", "1", "0"},
                                             {"b", "1", "1", "0", "0"},
                                             {"c", "0", "1", "0", "0"}})),
            "Ok");
  // Expected counts follow the flags given above. For "Suit", a and b hold the right: one lawyer,
  // one other. For "Sch", b and c hold it: no lawyer, two others, and no group for a. An empty
  // kind matches nothing.
  const struct {
    const char* kind;
    const char* groups_of_a;
    const char* others;
    const char* lawyers;
  } cases[] = {{"Suit", "1", "1", "1"},
               {"Client", "1", "0", "1"},
               {"Sch", "0", "2", "0"},
               {"Alert", "0", "0", "0"},
               {"", "0", "0", "0"}};
  for (const auto& c : cases) {
    FieldList fields;
    fields.Set("UserId", "a");
    fields.Set("groupId", "g1");
    fields.Set("DataKind", c.kind);
    const DbReply groups = db_.Call("getGroupListFromUser", fields);
    // This status differs from the operation's name, so the Rtn helper would not fit here.
    EXPECT_EQ(groups.Status(), "getGroupFromUser") << c.kind;
    EXPECT_EQ(groups.ReplyText().Get("nCnt"), c.groups_of_a) << c.kind;
    // With a count of 0 there is no first entry, and Get is expected to yield an empty text.
    EXPECT_EQ(groups.ReplyText().Get("groupId1"), *c.groups_of_a == '1' ? "g1" : "") << c.kind;
    EXPECT_EQ(groups.ReplyText().Get("groupname1"), *c.groups_of_a == '1' ? "Team" : "") << c.kind;

    const DbReply members = db_.Call("getGroupLawyerAnd", fields);
    EXPECT_EQ(members.Status(), "getGroupLawyerAnd") << c.kind;
    EXPECT_EQ(members.ReplyText().Get("nCnt"), c.others) << c.kind;
    EXPECT_EQ(members.ReplyText().Get("LCnt"), c.lawyers) << c.kind;
    EXPECT_EQ(members.ReplyText().Get("LawyerId1"), *c.lawyers == '1' ? "a" : "") << c.kind;
  }
}

TEST_F(GroupsTest, SectionsListGroupsAndMembersAndDeletesTakeEveryLine) {
  db_.AddUser("a", "Lee", Ko("변호사"));
  ASSERT_EQ(Rtn("addGroupUser", GroupFields("g1", "One", {{"a", "1", "1", "1", "1"}})), "Ok");
  ASSERT_EQ(Rtn("addGroupUser",
                GroupFields("g2", "Two", {{"a", "1", "1", "1", "1"}, {"b", "1", "1", "1", "1"}})),
            "Ok");

  const DbReply info = db_.Call("getGroupInfo");
  ASSERT_EQ(info.Status(), "getGroupInfo") << info.failure;
  // The reply file holds two tables back to back; Group and User give their lengths in bytes. They
  // must add up to the file size before it is cut at group_size.
  const size_t group_size = std::stoul(info.ReplyText().Get("Group"));
  const size_t user_size = std::stoul(info.ReplyText().Get("User"));
  ASSERT_EQ(group_size + user_size, info.file.size());
  const MemoryTable groups = ReadMemoryTableStream(info.file.substr(0, group_size));
  EXPECT_EQ(groups.RowCount(), 2u);
  const MemoryTable first_members = ReadMemoryTableStream(info.file.substr(group_size));
  EXPECT_TRUE(first_members.FieldIndex("username").has_value());
  EXPECT_TRUE(first_members.FieldIndex("chkAlert").has_value());
  // Only a lower bound, which holds whichever group's members are sent: g1 has one, g2 has two.
  EXPECT_GE(first_members.RowCount(), 1u);

  FieldList g2;
  g2.Set("groupId", "g2");
  const DbReply users = db_.Call("getGroupUser", g2);
  ASSERT_EQ(users.Status(), "getGroupUser") << users.failure;
  EXPECT_EQ(users.ReplyText().Get("User"), std::to_string(users.file.size()));
  const MemoryTable members = ReadMemoryTableStream(users.file);
  // b was never added as a user, yet the member row is still listed. Stopping here on a mismatch
  // also protects the read of row 0 below.
  ASSERT_EQ(members.RowCount(), 2u);
  EXPECT_EQ(members.GetText(0, *members.FieldIndex("username")), "Lee");

  // One group id per line. The unknown id does not make the call fail, and only member rows go:
  // both groups stay, and so does g1's member.
  const DbReply kept = db_.CallText("delGroupUser", "g2\r\nnothing\r\n");
  EXPECT_EQ(kept.Status(), "delGroupUser");
  EXPECT_TRUE(kept.ReplyText().Empty());
  EXPECT_EQ(Count("tbl_group"), "2");
  EXPECT_EQ(db_.One("select group_concat(groupId) from tbl_group_user"), "g1");

  // Deleting a group also removes its members: g1 still had a, and the member table ends up empty.
  const DbReply gone = db_.CallText("delGroup", "g1\r\ng2\r\n");
  EXPECT_EQ(gone.Status(), "delGroup");
  EXPECT_EQ(Count("tbl_group"), "0");
  EXPECT_EQ(Count("tbl_group_user"), "0");
}

}  // namespace
}  // namespace qmx::testing
