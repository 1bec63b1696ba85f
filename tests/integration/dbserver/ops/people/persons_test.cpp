// The persons' address book through DsQMX over TCP: adding and changing a
// person with its representatives and contacts, the views, the lists and
// the search (contacts, cases and deletes: address_book_links_test).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/field_list.h"
#include "people_test_database.h"
#include "reply_reading.h"

namespace qmx::testing {
namespace {

using Names = std::vector<std::string>;

// Tests the procedures that add, edit, view, list and search persons, checking each reply against
// the tables. A person has numbered representatives in two groups, per and branch, and any number
// of contacts; adding writes all three, and an edit replaces the representatives but changes or
// adds a single contact. Add and edit tests go through the server and reuse the keys it returns,
// while the read tests work on three fixed persons. Row order is not part of most expectations, so
// keys are sorted before comparing, after the first one has been noted where the reply refers to
// it.
constexpr std::string_view kPersonViewSections[] = {"per", "branch"};
constexpr std::string_view kSearchSections[] = {"Person", "Work", "Suits"};

// A person request without contact or representatives. Name and number are set as given, so a
// caller with Korean text converts it first.
FieldList PersonFields(std::string_view name, std::string_view num) {
  FieldList fields;
  fields.Set("per_kind", Ko("법인"));
  fields.Set("per_name", name);
  fields.Set("per_num", num);
  fields.Set("per_addr_1", Ko("서울시 중구"));
  fields.Set("branch_name", Ko("강남지점"));
  fields.Set("tax_owner", Ko("김대표"));
  fields.Set("valid_per", "Y");
  return fields;
}

// `count` representatives of group `prefix`, named prefix + number.
void AddRepresentatives(FieldList& fields, const std::string& prefix, int count) {
  // The group name is put in front of each field name: per with a count of 2 gives peragent_cnt 2,
  // peragent_name1 per1, peragent_num1 900101-1 and the same for 2. Calling it again on a list
  // with a smaller count leaves the higher entries in place; the count alone decides how many
  // apply.
  fields.Set(prefix + "agent_cnt", std::to_string(count));
  for (int n = 1; n <= count; ++n) {
    fields.SetEntry(prefix + "agent_name", n, prefix + std::to_string(n));
    fields.SetEntry(prefix + "agent_num", n, "900101-" + std::to_string(n));
  }
}

class PersonsTest : public ::testing::Test {
 protected:
  // The server's own date, to compare with the dates it writes into the rows.
  std::string Today() { return db_.One("select date_format(curdate(), '%Y-%m-%d')"); }

  // Persons p1 (two contacts, representatives of both groups), p2 (one
  // contact), p3 (none) and a contact of p2 that p1 must not show.
  void SeedPersons() {
    // Alpha stands at the start of one name and inside another, and 220222-2 contains 222 without
    // starting with it, so the searches can tell a match anywhere from a match at the start. p3
    // has null columns and no contact.
    db_.Execute(
        "insert into tbl_person (per_key, per_kind, per_name, per_num, branch_name, tax_num) "
        "values ('p1', 'corp', 'Alpha Trading', '110111-1', 'Seoul', 'T1'), "
        "('p2', 'corp', 'Beta Alpha', '220222-2', 'Busan', 'T2'), "
        "('p3', 'ind', 'Gamma', '330333-3', NULL, NULL)");
    // p1 and p2 share the contact name Head office, and the matching name and phone prefix 031 are
    // spread over two contacts of p1. The search test relies on this to show that conditions apply
    // to one contact.
    db_.Execute(
        "insert into tbl_per_work (per_key, work_key, work_name, work_phone, work_mobile) "
        "values ('p1', 'w1', 'Head office', '02-111', '010-1111'), "
        "('p1', 'w2', 'Factory', '031-222', '010-2222'), "
        "('p2', 'w3', 'Head office', '051-333', '010-3333')");
    db_.Execute(
        "insert into tbl_per_agent (per_key, agent_key, agent_kind, agent_name) values "
        "('p1', 'a1', 'per', 'Own one'), ('p1', 'a2', 'per', 'Own two'), "
        "('p1', 'a3', 'branch', 'Branch one')");
  }

  PeopleTestDatabase db_{"qmx_people_persons"};
};

// No contact field is sent, yet a contact row is created and its key returned. Adding a client
// differs: there a contact has to be asked for. The status is editPerson for adding as well.
TEST_F(PersonsTest, AddStoresPersonRepresentativesAndAlwaysAContact) {
  FieldList fields = PersonFields(Ko("한빛상사"), "110111-123");
  AddRepresentatives(fields, "per", 2);
  AddRepresentatives(fields, "branch", 1);
  const DbReply added = db_.Call("addClientsPerson", fields);
  ASSERT_EQ(added.Status(), "editPerson") << added.failure;
  // Empty contact fields are left out of the reply; the new keys are not.
  EXPECT_EQ(ReplyNames(added),
            (Names{"per_name", "per_num", "branch_name", "per_kind", "per_key", "work_key"}));
  const FieldList reply = added.ReplyText();
  const std::string per_key = reply.Get("per_key");
  const std::string work_key = reply.Get("work_key");
  EXPECT_EQ(per_key.size(), 38u);
  EXPECT_EQ(work_key.size(), 38u);
  EXPECT_EQ(reply.Get("per_name"), Ko("한빛상사"));

  const SqlParam key[] = {SqlParam::Text(per_key)};
  const SqlResult person = db_.Query(
      "select per_name, per_num, per_addr_1, branch_name, tax_owner, valid_per, write_date, "
      "edit_date from tbl_person where per_key = ?",
      key);
  ASSERT_EQ(person.rows.size(), 1u);
  // The values are optional, so a column left null would differ from one holding empty text.
  const std::vector<std::optional<std::string>> expected = {
      Ko("한빛상사"), "110111-123", Ko("서울시 중구"), Ko("강남지점"),
      Ko("김대표"),   "Y",          Today(),           Today()};
  EXPECT_EQ(person.rows[0], expected);
  // Descending kind puts per before branch, and the names settle the order within a group, so the
  // joined text does not depend on how the rows are stored.
  EXPECT_EQ(db_.One("select group_concat(concat(agent_kind, ':', agent_name, ':', agent_num) "
                    "order by agent_kind desc, agent_name) from tbl_per_agent where per_key = ?",
                    key),
            "per:per1:900101-1,per:per2:900101-2,branch:branch1:900101-1");
  // Each representative needs a key of its own across both groups, 2 + 1 = 3 here.
  EXPECT_EQ(db_.One("select count(distinct agent_key) from tbl_per_agent"), "3");
  const SqlParam contact[] = {SqlParam::Text(work_key)};
  // The contact name was not sent and may be null. Without coalesce a null would turn the whole
  // joined text into NULL and hide the other two values.
  EXPECT_EQ(db_.One("select concat(per_key, '|', coalesce(work_name, ''), '|', write_date) "
                    "from tbl_per_work where work_key = ?",
                    contact),
            per_key + "||" + Today());
}

TEST_F(PersonsTest, ValidFlagIsStoredAsSentOrLeftUnset) {
  // Just the exact Y and N are stored. Anything else leaves the column null, which the query shows
  // as the word unset, and the person is still added.
  const struct {
    const char* sent;
    const char* stored;
  } cases[] = {{"Y", "Y"}, {"N", "N"}, {"", "unset"}, {"True", "unset"}};
  for (const auto& c : cases) {
    FieldList fields = PersonFields(std::string("Flag ") + c.sent, "1");
    fields.Set("valid_per", c.sent);
    const DbReply added = db_.Call("addClientsPerson", fields);
    ASSERT_EQ(added.Status(), "editPerson") << c.sent;
    const SqlParam key[] = {SqlParam::Text(added.ReplyText().Get("per_key"))};
    EXPECT_EQ(db_.One("select coalesce(valid_per, 'unset') from tbl_person where per_key = ?", key),
              c.stored)
        << c.sent;
  }
}

TEST_F(PersonsTest, RefusedRecordWriteStillAnswersAndKeepsTheOtherWrites) {
  // per_num holds 14 characters: the person row is refused, its
  // representatives with it, while the contact is a write of its own.
  FieldList fields = PersonFields("Too long", "123456789012345");
  // The representative is valid by itself, so its absence from the table later is due to the
  // refused person row.
  AddRepresentatives(fields, "per", 1);
  fields.Set("work_name", "Office");
  const DbReply added = db_.Call("addClientsPerson", fields);
  ASSERT_EQ(added.Status(), "editPerson") << added.failure;
  // The reply repeats the number that was sent and reports the usual status, so neither shows that
  // the person was refused; only the table does.
  EXPECT_EQ(added.ReplyText().Get("per_num"), "123456789012345");
  EXPECT_EQ(db_.One("select count(*) from tbl_person"), "0");
  EXPECT_EQ(db_.One("select count(*) from tbl_per_agent"), "0");
  // Found by name, since the contact exists although there is no person row for it.
  EXPECT_EQ(db_.One("select count(*) from tbl_per_work where work_name = 'Office'"), "1");
}

TEST_F(PersonsTest, EditReplacesRepresentativesAndEditsOrAddsTheContact) {
  FieldList fields = PersonFields("Alpha", "1");
  AddRepresentatives(fields, "per", 2);
  AddRepresentatives(fields, "branch", 2);
  fields.Set("work_name", "Old office");
  const DbReply added = db_.Call("addClientsPerson", fields);
  ASSERT_EQ(added.Status(), "editPerson");
  const std::string per_key = added.ReplyText().Get("per_key");
  const std::string first_contact = added.ReplyText().Get("work_key");
  // Both dates are moved back, so the edit has to leave write_date at 2001-02-03 and bring
  // edit_date to today for the check below to pass.
  db_.Execute("update tbl_person set write_date = '2001-02-03', edit_date = '2001-02-03'");
  const SqlParam key[] = {SqlParam::Text(per_key)};

  // With the contact's key: that contact changes; no representatives left.
  FieldList edit = PersonFields("Alpha Renamed", "1");
  edit.Set("per_key", per_key);
  edit.Set("work_key", first_contact);
  edit.Set("work_name", "New office");
  edit.Set("work_dept", "Legal");
  // A count of 0 removes the whole group. Two representatives of each group exist at this point,
  // and all four must be gone after the edit.
  edit.Set("peragent_cnt", "0");
  edit.Set("branchagent_cnt", "0");
  const DbReply edited = db_.Call("editClientsPerson", edit);
  ASSERT_EQ(edited.Status(), "editPerson") << edited.failure;
  // The contact fields that were filled come back in front of Work and the key. Work says whether
  // the contact was changed or added.
  EXPECT_EQ(ReplyNames(edited), (Names{"per_name", "per_num", "branch_name", "per_kind", "per_key",
                                       "work_name", "work_dept", "Work", "work_key"}));
  EXPECT_EQ(edited.ReplyText().Get("Work"), "Edit");
  EXPECT_EQ(edited.ReplyText().Get("work_key"), first_contact);
  EXPECT_EQ(db_.One("select concat(per_name, '|', write_date, '|', edit_date) from tbl_person "
                    "where per_key = ?",
                    key),
            "Alpha Renamed|2001-02-03|" + Today());
  EXPECT_EQ(db_.One("select count(*) from tbl_per_agent"), "0");
  // Has no condition on the key because one contact must exist: had the edit added a row instead
  // of changing it, the table would hold two.
  EXPECT_EQ(db_.One("select concat(work_name, '|', work_dept) from tbl_per_work"),
            "New office|Legal");

  // Without a key: a new contact, and the representatives come anew.
  edit.Set("work_key", "");
  edit.Set("work_name", "Second office");
  AddRepresentatives(edit, "branch", 1);
  const DbReply added_contact = db_.Call("editClientsPerson", edit);
  ASSERT_EQ(added_contact.Status(), "editPerson");
  // An empty contact key is enough to add a contact here; no separate request field is involved as
  // there is for clients.
  EXPECT_EQ(added_contact.ReplyText().Get("Work"), "Add");
  const std::string second_contact = added_contact.ReplyText().Get("work_key");
  EXPECT_EQ(second_contact.size(), 38u);
  EXPECT_NE(second_contact, first_contact);
  const SqlParam second[] = {SqlParam::Text(second_contact)};
  // The new row must belong to the edited person, which a check of the name alone would not show.
  EXPECT_EQ(db_.One("select concat(per_key, '|', work_name) from tbl_per_work where work_key = ?",
                    second),
            per_key + "|Second office");
  // Covers the whole table: a single branch means that the new representative is the only one and
  // that no earlier one came back.
  EXPECT_EQ(db_.One("select group_concat(agent_kind) from tbl_per_agent"), "branch");
}

TEST_F(PersonsTest, PersonViewsShowThePersonItsOwnContactAndRepresentatives) {
  SeedPersons();
  // The three procedures differ in detail: viewClientsPerson answers with the status viewPerson,
  // puts the contact after the representative sections and returns the two numbers. w3 is a
  // contact of p2, so asking for it together with p1 gives the person without contact fields.
  const struct {
    const char* proc;
    const char* status;
    const char* work_key;
    bool with_contact;
    Names names;
  } cases[] = {
      {"getPerson",
       "getPerson",
       "w2",
       true,
       {"per_key", "per_kind", "per_name", "per_num", "branch_name", "tax_num", "work_key",
        "work_name", "work_phone", "work_mobile", "per", "branch"}},
      {"getQuitckPerson",
       "getQuitckPerson",
       "w3",
       false,
       {"per_key", "per_kind", "per_name", "per_num", "branch_name", "tax_num", "per", "branch"}},
      {"viewClientsPerson",
       "viewPerson",
       "w2",
       true,
       {"per_key", "per_kind", "per_name", "per_num", "branch_name", "tax_num", "per", "branch",
        "work_key", "work_name", "work_phone", "work_mobile", "PerNo", "WorkNo"}},
  };
  for (const auto& c : cases) {
    FieldList fields;
    fields.Set("per_key", "p1");
    fields.Set("work_key", c.work_key);
    // Sent to all three procedures, though just viewClientsPerson repeats them; the name lists
    // would reveal it if another did.
    fields.Set("PerNo", "4");
    fields.Set("WorkNo", "7");
    const DbReply view = db_.Call(c.proc, fields);
    ASSERT_EQ(view.Status(), c.status) << c.proc << view.failure;
    EXPECT_EQ(ReplyNames(view), c.names) << c.proc;
    const FieldList reply = view.ReplyText();
    EXPECT_EQ(reply.Get("per_name"), "Alpha Trading") << c.proc;
    EXPECT_EQ(reply.Get("work_name"), c.with_contact ? "Factory" : "") << c.proc;
    std::map<std::string, MemoryTable> sections = ReplySections(view, kPersonViewSections);
    // Compared without sorting, so the two representatives of the group must also come in this
    // order.
    EXPECT_EQ(ColumnTexts(sections.at("per"), "agent_name"), (Names{"Own one", "Own two"}))
        << c.proc;
    EXPECT_EQ(ColumnTexts(sections.at("branch"), "agent_name"), (Names{"Branch one"})) << c.proc;
    // The section carries more columns than the seeds filled: write_date is there although no
    // value was set for it.
    EXPECT_TRUE(sections.at("branch").FieldIndex("write_date").has_value()) << c.proc;

    // Reuses the request with an unknown person while the contact key stays valid. The status is
    // the same as for a person found, so a caller can recognize the miss only by the missing
    // fields and the empty file.
    fields.Set("per_key", "nobody");
    const DbReply missing = db_.Call(c.proc, fields);
    EXPECT_EQ(missing.Status(), c.status) << c.proc;
    EXPECT_TRUE(missing.file.empty()) << c.proc;
    const Names numbers_back = {"PerNo", "WorkNo"};
    EXPECT_EQ(ReplyNames(missing),
              std::string(c.proc) == "viewClientsPerson" ? numbers_back : Names())
        << c.proc;
  }
}

TEST_F(PersonsTest, NameListsGiveOneRowPerContact) {
  SeedPersons();
  // findPerson filters by kind, findAllPerson ignores it: the kind nothing still lists everybody
  // with an a in the name. p1 has two contacts and comes twice, while p3 has none and still comes
  // once, with an empty contact key.
  const struct {
    const char* proc;
    const char* name;
    const char* kind;
    Names keys;
    Names contacts;
  } cases[] = {
      {"findPerson", "Alpha", "corp", {"p1", "p1", "p2"}, {"w1", "w2", "w3"}},
      {"findPerson", "Alpha", "ind", {}, {}},
      {"findAllPerson", "a", "nothing", {"p1", "p1", "p2", "p3"}, {"", "w1", "w2", "w3"}},
  };
  for (const auto& c : cases) {
    FieldList fields;
    fields.Set("per_name", c.name);
    fields.Set("per_kind", c.kind);
    const DbReply list = db_.Call(c.proc, fields);
    ASSERT_EQ(list.Status(), "findPerson") << c.proc << list.failure;
    EXPECT_TRUE(list.ReplyText().Empty()) << c.proc;
    // The reply text is empty, so no field names a section and the whole file is read as one
    // table.
    const std::map<std::string, MemoryTable> sections = ReplySections(list, {});
    const MemoryTable& table = sections.at("");
    Names keys = ColumnTexts(table, "per_key");
    Names contacts = ColumnTexts(table, "work_key");
    std::sort(keys.begin(), keys.end());
    std::sort(contacts.begin(), contacts.end());
    EXPECT_EQ(keys, c.keys) << c.proc << " " << c.name;
    EXPECT_EQ(contacts, c.contacts) << c.proc << " " << c.name;
    for (const char* column :
         {"per_name", "per_num", "branch_name", "work_name", "work_mobile", "work_phone"})
      EXPECT_TRUE(table.FieldIndex(column).has_value()) << column;
  }
}

// "%", "_", a backslash and the escape character "!" in a search text stand
// for themselves; before, "50%" and "a_b" matched more and a backslash nothing.
TEST_F(PersonsTest, SearchTextsMatchTheirPatternCharactersAsWritten) {
  // The rows come in pairs that differ only under a pattern reading, such as 50% Off with 500 Off
  // and a_b with axb. The backslash is escaped twice, for C++ and for the SQL literal, so the
  // stored name holds a single one.
  db_.Execute(
      "insert into tbl_person (per_key, per_kind, per_name) values ('q1', 'corp', '50% Off'), "
      "('q2', 'corp', '500 Off'), ('q3', 'corp', 'a_b'), ('q4', 'corp', 'axb'), "
      "('q5', 'corp', 'back\\\\slash'), ('q6', 'corp', 'Hey!'), ('q7', 'corp', 'Hey')");
  // Each text must find just the row that contains it. As a pattern, 0% O would match 500 Off as
  // well, and a lone percent sign or underscore would match every name.
  const struct {
    const char* text;
    Names keys;
  } cases[] = {
      {"50%", {"q1"}}, {"0% O", {"q1"}}, {"a_b", {"q3"}}, {"\\", {"q5"}},
      {"y!", {"q6"}},  {"%", {"q1"}},    {"_", {"q3"}},   {"x", {"q4"}},
  };
  for (const auto& c : cases) {
    FieldList fields;
    fields.Set("per_name", c.text);
    const DbReply list = db_.Call("findAllPerson", fields);
    ASSERT_EQ(list.Status(), "findPerson") << c.text << list.failure;
    Names keys = ColumnTexts(ReplySections(list, {}).at(""), "per_key");
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, c.keys) << c.text;
  }
}

TEST_F(PersonsTest, SearchCombinesKindsAndCodes) {
  SeedPersons();
  struct Code {
    const char* type;
    const char* text;
  };
  // Five kinds still filter, even with a trailing percent sign, whereas a sixth means every kind;
  // empty items as in %ind% are skipped. AA and AC match anywhere in the text, so usa finds Busan,
  // but AB matches from the start: 220 finds p2 and 222 nothing. office with 031 finds nothing,
  // because p1 has them in different contacts, while 02- with 1111 meets in w1.
  const struct {
    const char* kinds;
    std::vector<Code> codes;
    Names keys;  // sorted
  } cases[] = {
      {"", {}, {"p1", "p2", "p3"}},
      {"corp", {}, {"p1", "p2"}},
      {"%ind%", {}, {"p3"}},
      {"a%b%c%d%e%", {}, {}},
      {"a%b%c%d%e%f", {}, {"p1", "p2", "p3"}},
      {"", {{"AA", "alpha"}}, {"p1", "p2"}},
      {"", {{"AB", "220"}}, {"p2"}},
      {"", {{"AB", "222"}}, {}},
      {"", {{"AC", "usa"}}, {"p2"}},
      {"", {{"BA", "office"}}, {"p1", "p2"}},
      // Every contact condition holds for the same contact.
      {"", {{"BA", "office"}, {"BB", "031"}}, {}},
      {"", {{"BB", "02-"}, {"BC", "1111"}}, {"p1"}},
      // A person comes once for each contact that matches.
      {"corp", {{"BC", "010-"}}, {"p1", "p1", "p2"}},
      {"ind", {{"AA", "a"}}, {"p3"}},
  };
  for (const auto& c : cases) {
    FieldList fields;
    fields.Set("per_kind", c.kinds);
    fields.Set("schCnt", std::to_string(c.codes.size()));
    // The request numbers its conditions from 1, the vector from 0.
    for (size_t n = 0; n < c.codes.size(); ++n) {
      fields.SetEntry("sch_type", static_cast<int>(n + 1), c.codes[n].type);
      fields.SetEntry("sch_text", static_cast<int>(n + 1), c.codes[n].text);
    }
    const DbReply search = db_.Call("findClientsPerson", fields);
    ASSERT_EQ(search.Status(), "findClientsPerson") << c.kinds << search.failure;
    std::map<std::string, MemoryTable> sections = ReplySections(search, kSearchSections);
    Names keys = ColumnTexts(sections.at("Person"), "per_key");
    // Taken before sorting, since the reply's per_key names the first row as sent.
    const std::string first = keys.empty() ? "" : keys.front();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, c.keys) << c.kinds << " " << c.codes.size();
    EXPECT_TRUE(sections.at("Person").FieldIndex("tax_num").has_value());
    // The first person found comes with its contacts and cases.
    EXPECT_EQ(search.ReplyText().Get("per_key"), first);
    // With nobody found there is no first person, so both sections are left out, while Person
    // still comes with its columns and no rows.
    EXPECT_EQ(sections.count("Work"), keys.empty() ? 0u : 1u);
    EXPECT_EQ(sections.count("Suits"), keys.empty() ? 0u : 1u);
    if (!keys.empty()) {
      const SqlParam key[] = {SqlParam::Text(first)};
      // Work lists all contacts of the first person, whichever of them matched. For p1 that is 2,
      // even when the conditions fit w1 alone.
      EXPECT_EQ(std::to_string(sections.at("Work").RowCount()),
                db_.One("select count(*) from tbl_per_work where per_key = ?", key));
      EXPECT_EQ(ReplyNames(search), (Names{"per_key", "Person", "Work", "Suits"}));
    }
  }
}

TEST_F(PersonsTest, SearchFailsOnAnUnknownCodeAndReadsNoCodesBeyondTheCount) {
  SeedPersons();
  // ZZ is an unknown code, so the outcome shows whether it was read: a count of 1 makes the search
  // fail, while 0 and the non-number x both mean no conditions and the search succeeds.
  const struct {
    const char* count;
    const char* first_type;
    const char* status;
  } cases[] = {{"1", "ZZ", "Error"},
               {"1", "", "Error"},
               {"0", "ZZ", "findClientsPerson"},
               {"x", "ZZ", "findClientsPerson"}};
  for (const auto& c : cases) {
    FieldList fields;
    fields.Set("schCnt", c.count);
    fields.Set("sch_type1", c.first_type);
    fields.Set("sch_text1", "a");
    const DbReply search = db_.Call("findClientsPerson", fields);
    EXPECT_EQ(search.Status(), c.status) << c.count << c.first_type;
    // A failed search sends neither fields nor a file, so there is no partial result to read.
    if (std::string(c.status) == "Error") {
      EXPECT_TRUE(search.ReplyText().Empty());
      EXPECT_TRUE(search.file.empty());
    }
  }
}

}  // namespace
}  // namespace qmx::testing
