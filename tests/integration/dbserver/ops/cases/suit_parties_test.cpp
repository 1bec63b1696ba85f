// The parties of a case and its link to a client entry, through DsQMX over
// TCP: a party finds or makes its person and contact, a changed party may
// drop its contact, and the client search for a case sees only shared and
// own entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/field_list.h"
#include "common/packed_lines.h"
#include "people_test_database.h"
#include "reply_reading.h"
#include "sql/sql_text.h"

namespace qmx::testing {
namespace {

using Names = std::vector<std::string>;

constexpr std::string_view kPersonViewSections[] = {"per", "branch"};
constexpr std::string_view kClientSections[] = {"Clients"};

// The fields shared by the adding and editing tests. `kind` must already be in code page 949, as
// callers pass it through Ko. No work_* field is set, so each test decides whether the party gets
// a contact and under which name.
FieldList PartyFields(std::string_view kind, std::string_view name) {
  FieldList fields;
  fields.Set("suit_key", "s1");
  fields.Set("per_kind", kind);
  fields.Set("per_name", name);
  fields.Set("per_num", "800101-1");
  fields.Set("branch_name", "Main");
  fields.Set("per_addr_1", "First address");
  fields.Set("peragent_cnt", "1");
  fields.Set("peragent_name1", "Counsel");
  fields.Set("req_per", Ko("상대방"));
  fields.Set("req_suit", Ko("피고"));
  fields.Set("delivery_1", "Delivery street");
  fields.Set("agent_name", "Agent");
  fields.Set("ref_suit", "Ref");
  fields.Set("input_od", "3");
  return fields;
}

// Several tests count whole tables, such as one person after two adds, which holds only if db_
// starts without rows. GoogleTest builds a new fixture object, and so a new db_, for each test.
class SuitPartiesTest : public ::testing::Test {
 protected:
  std::string One(const SqlText& sql, std::string_view key) {
    const SqlParam params[] = {SqlParam::Text(key)};
    return db_.One(sql, params);
  }

  PeopleTestDatabase db_{"qmx_people_suit_parties"};
};

TEST_F(SuitPartiesTest, SamePersonTwiceMakesOnePersonAndTwoParties) {
  FieldList first = PartyFields(Ko("법인"), "Alpha");
  first.Set("work_Input", "yes");
  first.Set("work_name", "Office");
  first.Set("work_mobile", "010-1");
  const DbReply added = db_.Call("addSuitPer", first);
  ASSERT_EQ(added.Status(), "addSuitPer") << added.failure;
  EXPECT_EQ(ReplyNames(added),
            (Names{"per_key", "work_key", "suit_per_key", "per_name", "branch_name", "input_od"}));
  const FieldList reply = added.ReplyText();
  const std::string per_key = reply.Get("per_key");
  const std::string work_key = reply.Get("work_key");
  EXPECT_EQ(per_key.size(), 38u);
  EXPECT_EQ(work_key.size(), 38u);
  EXPECT_EQ(reply.Get("input_od"), "3");
  // Joins the row into one string to check it at once. input_od needs coalesce because concat
  // gives NULL if one argument is NULL: the reply echoes "3", while the column is expected to hold
  // NULL, seen here as "none".
  EXPECT_EQ(
      One("select concat(suit_key, '|', per_key, '|', work_key, '|', req_per, '|', "
          "delivery_1, '|', agent_name, '|', ref_suit, '|', coalesce(input_od, 'none')) "
          "from tbl_suit_per where suit_per_key = ?",
          reply.Get("suit_per_key")),
      "s1|" + per_key + "|" + work_key + "|" + Ko("상대방") + "|Delivery street|Agent|Ref|none");
  EXPECT_EQ(One("select agent_name from tbl_per_agent where per_key = ?", per_key), "Counsel");

  // The same person and contact again: both are updated, not made anew.
  FieldList second = first;
  // The person's name and number and the contact's name and mobile stay as they were, so both are
  // found again; the changed address, counsel and phone must reach their rows.
  second.Set("per_addr_1", "Second address");
  second.Set("peragent_name1", "New counsel");
  second.Set("work_phone", "02-9");
  second.Set("req_per", Ko("관계인"));
  const DbReply again = db_.Call("addSuitPer", second);
  ASSERT_EQ(again.Status(), "addSuitPer") << again.failure;
  EXPECT_EQ(again.ReplyText().Get("per_key"), per_key);
  EXPECT_EQ(again.ReplyText().Get("work_key"), work_key);
  EXPECT_NE(again.ReplyText().Get("suit_per_key"), reply.Get("suit_per_key"));
  EXPECT_EQ(db_.One("select count(*) from tbl_person"), "1");
  EXPECT_EQ(db_.One("select count(*) from tbl_per_work"), "1");
  EXPECT_EQ(db_.One("select count(*) from tbl_suit_per where per_key = ?",
                    std::vector{SqlParam::Text(per_key)}),
            "2");
  EXPECT_EQ(One("select per_addr_1 from tbl_person where per_key = ?", per_key), "Second address");
  // group_concat would give two names if the representative had been added beside the old one; a
  // single name shows that the list was replaced.
  EXPECT_EQ(One("select group_concat(agent_name) from tbl_per_agent where per_key = ?", per_key),
            "New counsel");
  EXPECT_EQ(One("select work_phone from tbl_per_work where work_key = ?", work_key), "02-9");
}

TEST_F(SuitPartiesTest, ContactIsMatchedByNameAndMobileUnlessThePersonIsAnIndividual) {
  // A second party with another contact name tells the kinds apart. A legal entity gets a second
  // contact (2 rows), an individual keeps its one contact whatever the name (1 row), and without
  // "yes" no contact is made (0 rows). In that last case the two keys count as the same because
  // both are empty.
  const struct {
    const char* kind;
    const char* work_input;
    bool same_contact;  // for a second party with another contact name
    const char* contacts;
  } cases[] = {
      {"법인", "yes", false, "2"},
      {"개인", "yes", true, "1"},
      {"개인", "no", true, "0"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // The cases share a database, so each takes its own person name, "Person 1" to "Person 3";
    // contacts are then counted by that person's key.
    const std::string name = "Person " + std::to_string(++n);
    FieldList fields = PartyFields(Ko(c.kind), name);
    fields.Set("work_Input", c.work_input);
    fields.Set("work_name", "Office");
    const DbReply first = db_.Call("addSuitPer", fields);
    ASSERT_EQ(first.Status(), "addSuitPer") << c.kind << first.failure;
    fields.Set("work_name", "Other office");
    const DbReply second = db_.Call("addSuitPer", fields);
    ASSERT_EQ(second.Status(), "addSuitPer") << c.kind;
    const std::string per_key = first.ReplyText().Get("per_key");
    EXPECT_EQ(second.ReplyText().Get("per_key"), per_key) << c.kind;
    EXPECT_EQ(first.ReplyText().Get("work_key") == second.ReplyText().Get("work_key"),
              c.same_contact)
        << c.kind << " " << c.work_input;
    EXPECT_EQ(One("select count(*) from tbl_per_work where per_key = ?", per_key), c.contacts)
        << c.kind << " " << c.work_input;
    EXPECT_EQ(second.ReplyText().Get("work_key").empty(), std::string(c.contacts) == "0");
  }
  // Without a contact the party has an empty contact key.
  EXPECT_EQ(db_.One("select count(*) from tbl_suit_per where work_key = ''"), "2");
}

TEST_F(SuitPartiesTest, EditKeepsUpdatesOrDropsTheContact) {
  FieldList fields = PartyFields(Ko("법인"), "Alpha");
  fields.Set("work_Input", "yes");
  fields.Set("work_name", "Office");
  const DbReply added = db_.Call("addSuitPer", fields);
  ASSERT_EQ(added.Status(), "addSuitPer") << added.failure;
  const std::string per_key = added.ReplyText().Get("per_key");
  const std::string work_key = added.ReplyText().Get("work_key");
  const std::string suit_per_key = added.ReplyText().Get("suit_per_key");

  // With its contact: the contact is updated, the party rewritten.
  FieldList edit = fields;
  // suit_per_key picks the party to rewrite and work_key the contact. With that key the contact is
  // updated in place, so a new name renames it; in addSuitPer another name would have made a
  // second contact for this kind.
  edit.Set("suit_per_key", suit_per_key);
  edit.Set("work_key", work_key);
  edit.Set("work_name", "Renamed office");
  edit.Set("req_suit", Ko("원고"));
  const DbReply kept = db_.Call("editSuitPer", edit);
  ASSERT_EQ(kept.Status(), "editSuitPer") << kept.failure;
  EXPECT_EQ(ReplyNames(kept), (Names{"per_key", "work_key", "per_name", "branch_name"}));
  EXPECT_EQ(kept.ReplyText().Get("work_key"), work_key);
  EXPECT_EQ(One("select work_name from tbl_per_work where work_key = ?", work_key),
            "Renamed office");
  EXPECT_EQ(One("select req_suit from tbl_suit_per where suit_per_key = ?", suit_per_key),
            Ko("원고"));

  // Not "yes" any more: the contact goes and the party has none.
  edit.Set("work_Input", "no");
  const DbReply dropped = db_.Call("editSuitPer", edit);
  ASSERT_EQ(dropped.Status(), "editSuitPer") << dropped.failure;
  // work_key is missing from the reply altogether, not sent empty, and the count below shows that
  // the contact's row is deleted, not just unlinked.
  EXPECT_EQ(ReplyNames(dropped), (Names{"per_key", "per_name", "branch_name"}));
  EXPECT_EQ(db_.One("select count(*) from tbl_per_work"), "0");
  // The brackets make an empty key visible and tell it from NULL, for which concat would give NULL
  // instead of "[]".
  EXPECT_EQ(One("select concat('[', work_key, ']') from tbl_suit_per where suit_per_key = ?",
                suit_per_key),
            "[]");

  // Another name moves the party to a new person; without a contact key the
  // contact is found or made as when adding.
  edit.Set("per_name", "Beta");
  // `edit` still holds the key of the contact deleted above, so it is emptied here.
  edit.Set("work_key", "");
  edit.Set("work_Input", "yes");
  const DbReply moved = db_.Call("editSuitPer", edit);
  ASSERT_EQ(moved.Status(), "editSuitPer") << moved.failure;
  const std::string new_person = moved.ReplyText().Get("per_key");
  EXPECT_NE(new_person, per_key);
  EXPECT_EQ(moved.ReplyText().Get("per_name"), "Beta");
  // Moving the party leaves the first person's row in place: Alpha and Beta make 2.
  EXPECT_EQ(db_.One("select count(*) from tbl_person"), "2");
  EXPECT_EQ(One("select concat(per_key, '|', work_key) from tbl_suit_per where suit_per_key = ?",
                suit_per_key),
            new_person + "|" + moved.ReplyText().Get("work_key"));
  EXPECT_EQ(
      One("select per_key from tbl_per_work where work_key = ?", moved.ReplyText().Get("work_key")),
      new_person);
}

TEST_F(SuitPartiesTest, ViewShowsPartyPersonContactAndRepresentatives) {
  db_.Execute(
      "insert into tbl_person (per_key, per_kind, per_name, per_num) values "
      "('p1', 'corp', 'Alpha', '1'), ('p2', 'corp', 'Beta', '2')");
  db_.Execute(
      "insert into tbl_per_work (per_key, work_key, work_name) values ('p1', 'w1', 'Office'), "
      "('p2', 'w2', 'Other')");
  db_.Execute(
      "insert into tbl_per_agent (per_key, agent_key, agent_kind, agent_name) values "
      "('p1', 'a1', 'branch', 'Branch counsel')");
  db_.Execute(
      "insert into tbl_suit_per (suit_per_key, suit_key, per_key, work_key, req_per, ref_suit) "
      "values ('sp1', 's1', 'p1', 'w1', 'side', 'Ref')");
  // Party, person and contact are looked up by the keys sent, not through the party's own links.
  // w2 belongs to p2, so with p1 the contact fields are left out. An unknown person leaves the
  // party's own fields and no file, even though w1 exists. An unknown party still shows p2 with
  // w2, which no party links.
  const struct {
    const char* suit_per_key;
    const char* per_key;
    const char* work_key;
    Names names;
    bool sections;
  } cases[] = {
      {"sp1",
       "p1",
       "w1",
       {"req_per", "ref_suit", "per_key", "per_kind", "per_name", "per_num", "work_key",
        "work_name", "per", "branch"},
       true},
      {"sp1",
       "p1",
       "w2",
       {"req_per", "ref_suit", "per_key", "per_kind", "per_name", "per_num", "per", "branch"},
       true},
      {"sp1", "missing", "w1", {"req_per", "ref_suit"}, false},
      {"missing",
       "p2",
       "w2",
       {"per_key", "per_kind", "per_name", "per_num", "work_key", "work_name", "per", "branch"},
       true},
  };
  for (const auto& c : cases) {
    FieldList fields;
    fields.Set("suit_per_key", c.suit_per_key);
    fields.Set("per_key", c.per_key);
    fields.Set("work_key", c.work_key);
    const DbReply view = db_.Call("viewSuitPer", fields);
    ASSERT_EQ(view.Status(), "viewSuitPer") << c.per_key << view.failure;
    EXPECT_EQ(ReplyNames(view), c.names) << c.suit_per_key << " " << c.per_key;
    EXPECT_EQ(view.file.empty(), !c.sections) << c.per_key;
    if (c.sections) {
      std::map<std::string, MemoryTable> sections = ReplySections(view, kPersonViewSections);
      // "per" is empty throughout, since the one representative seeded has the kind "branch"; for
      // p2 "branch" is empty too.
      EXPECT_EQ(sections.at("per").RowCount(), 0u);
      EXPECT_EQ(ColumnTexts(sections.at("branch"), "agent_name"),
                std::string(c.per_key) == "p1" ? Names{"Branch counsel"} : Names{});
    }
  }
}

TEST_F(SuitPartiesTest, DeleteTakesEveryLineAsAPartyKey) {
  db_.Execute(
      "insert into tbl_suit_per (suit_per_key, suit_key) values ('sp1', 's'), ('sp2', 's'), "
      "('sp3', 's')");
  // All three parties are in case "s", so a delete that went by case key would take sp2 as well.
  const DbReply deleted = db_.CallText("delSuitPer", "sp1\r\nsp3\r\n");
  EXPECT_EQ(deleted.Status(), "delSuitPer");
  EXPECT_TRUE(deleted.ReplyText().Empty());
  EXPECT_EQ(db_.One("select group_concat(suit_per_key) from tbl_suit_per"), "sp2");
}

TEST_F(SuitPartiesTest, ClientSearchForACaseSeesSharedAndOwnEntriesOnly) {
  // "a" holds the client right in g1, yet a case's client search shows no
  // group's entries.
  db_.Execute("insert into tbl_group_user (userId, groupId, chkClient) values ('a', 'g1', 'Y')");
  // For user "a", c1 is visible as shared with all and c3 as its own. c2 belongs to a group and c4
  // is private to "b", though both names contain "Alpha" and c4's number starts with 110, so a
  // filter that ignored the view type would let them through.
  db_.Execute(
      "insert into tbl_client (cl_key, cl_kind, cl_name, cl_num, view_type, view_group, "
      "write_user) values ('c1', 'corp', 'Alpha', '110-1', 'ALL', NULL, 'b'), "
      "('c2', 'corp', 'Alpha Two', '220-2', 'GRP', 'g1', 'b'), "
      "('c3', 'ind', 'Three', '110-3', 'USER', NULL, 'a'), "
      "('c4', 'ind', 'Alpha Four', '110-4', 'USER', NULL, 'b')");
  db_.Execute(
      "insert into tbl_client_work (cl_key, work_key, work_name, work_phone, work_mobile) values "
      "('c1', 'cw1', 'Main', '02-100', '010-100'), ('c1', 'cw2', 'Plant', '031-200', '010-200'), "
      "('c2', 'cw3', 'Main', '02-300', '010-300')");
  // The result has one row for each matching contact, so c1 can appear twice, and c3, without
  // contacts, appears once with an empty work_key. With an unknown type such as "XX" the text is
  // ignored. AA searches the name without regard to case, AB the number, AC the contact name, AD
  // its phone and AE its mobile: "010-1" finds 010-100 but not 010-200.
  const struct {
    const char* type;
    const char* text;
    Names rows;  // cl_key/work_key, sorted
  } cases[] = {
      {"", "", {"c1/cw1", "c1/cw2", "c3/"}},
      {"XX", "Alpha", {"c1/cw1", "c1/cw2", "c3/"}},
      {"AA", "alpha", {"c1/cw1", "c1/cw2"}},
      {"AB", "110", {"c1/cw1", "c1/cw2", "c3/"}},
      {"AC", "main", {"c1/cw1"}},
      {"AD", "031", {"c1/cw2"}},
      {"AE", "010-1", {"c1/cw1"}},
  };
  for (const auto& c : cases) {
    FieldList fields;
    fields.Set("UserId", "a");
    fields.Set("sch_type", c.type);
    fields.Set("sch_text", c.text);
    const DbReply search = db_.Call("findSuitClients", fields);
    ASSERT_EQ(search.Status(), "findSuitClients") << c.type << search.failure;
    EXPECT_EQ(ReplyNames(search), (Names{"Clients"}));
    const MemoryTable table = ReplySections(search, kClientSections).at("Clients");
    const Names keys = ColumnTexts(table, "cl_key");
    const Names contacts = ColumnTexts(table, "work_key");
    Names rows;
    // Both columns come from the same rows, so index i pairs a client with its contact; sorting
    // then makes the check independent of the reply's order.
    for (size_t i = 0; i < keys.size(); ++i) rows.push_back(keys[i] + "/" + contacts[i]);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, c.rows) << c.type;
    Names columns;
    for (const MemoryField& field : table.Fields()) columns.push_back(field.name);
    // Unlike the named fields of viewSuitPer, unset columns such as cl_addr_1 stay in the table.
    EXPECT_EQ(columns, (Names{"cl_key", "cl_kind", "cl_name", "cl_num", "cl_addr_1", "cl_addr_2",
                              "work_name", "work_phone", "work_dept", "work_position",
                              "work_mobile", "work_email", "work_key"}));
  }
}

TEST_F(SuitPartiesTest, CaseClientLinkIsSetShownAndCleared) {
  db_.Execute("insert into tbl_suits (suit_key, suit_name) values ('s1', 'Case')");
  db_.Execute(
      "insert into tbl_client (cl_key, cl_kind, cl_name, cl_addr_1) values "
      "('c1', 'corp', 'Alpha', 'Street')");
  db_.Execute(
      "insert into tbl_client_work (cl_key, work_key, work_name, work_email) values "
      "('c1', 'cw1', 'Main', 'm@x')");
  FieldList link;
  link.Set("suit_key", "s1");
  link.Set("cl_type", "A");
  link.Set("cl_typetext", Ko("의뢰인"));
  link.Set("cl_key", "c1");
  link.Set("work_key", "cw1");
  // The two lines travel packed in one field; the column holds them unpacked, each ended with CR
  // LF.
  link.Set("cl_note", PackLineList({"note one", "note two"}));
  const DbReply set = db_.Call("rstSuitClient", link);
  ASSERT_EQ(set.Status(), "rstSuitClient") << set.failure;
  EXPECT_TRUE(set.ReplyText().Empty());
  // concat_ws skips NULL arguments, so the separators count the columns that are not NULL. Five
  // values give four bars, and the "||||" expected after delSuitClient therefore means five empty
  // strings, not NULLs.
  const SqlText linked =
      "select concat_ws('|', cl_type, cl_typetext, cl_key, work_key, "
      "cl_note) from tbl_suits where suit_key = 's1'";
  EXPECT_EQ(db_.One(linked), "A|" + Ko("의뢰인") + "|c1|cw1|note one\r\nnote two\r\n");

  const DbReply view = db_.Call("viewSuitClients", link);
  ASSERT_EQ(view.Status(), "viewSuitClients") << view.failure;
  EXPECT_EQ(ReplyNames(view),
            (Names{"cl_kind", "cl_name", "cl_addr_1", "work_name", "work_email", "work_key"}));

  FieldList which;
  which.Set("suit_key", "s1");
  const DbReply cleared = db_.Call("delSuitClient", which);
  ASSERT_EQ(cleared.Status(), "delSuitClient") << cleared.failure;
  EXPECT_TRUE(cleared.ReplyText().Empty());
  EXPECT_EQ(db_.One(linked), "||||");
  // The link lives in columns of the case's own row, so clearing it must update that row, not
  // delete it.
  EXPECT_EQ(db_.One("select suit_name from tbl_suits where suit_key = 's1'"), "Case");
}

}  // namespace
}  // namespace qmx::testing
