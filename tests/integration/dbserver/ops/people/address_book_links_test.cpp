// What the two address books share, through DsQMX over TCP: the contacts
// and cases of an entry or of one contact, and the deletes of contacts and
// entries, which leave the cases' links alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/field_list.h"
#include "people_test_database.h"
#include "reply_reading.h"
#include "sql/sql_text.h"

namespace qmx::testing {
namespace {

using Names = std::vector<std::string>;

constexpr std::string_view kWorkAndSuitSections[] = {"Work", "Suits"};

// One address book: its tables, its operations, and how a case names one of
// its entries (and the contact through which it does).
struct AddressBook {
  std::string_view key;           // "per_key" or "cl_key"
  std::vector<SqlFixed> seed;     // entries o1 (contacts w1, w2), o2 (w3), o3; cases s1, s2, s3
  SqlFixed entries_and_contacts;  // "entry:contact" over both tables
  SqlFixed links;                 // "entry:contact" of the cases
  std::string_view work_and_suit;
  std::string_view work_suit;
  std::string_view delete_contacts;
  std::string_view delete_entries;
};

Names Sorted(Names names) {
  std::sort(names.begin(), names.end());
  return names;
}

const AddressBook kBooks[] = {
    {"per_key",
     {"insert into tbl_person (per_key, per_name) values ('o1', 'One'), ('o2', 'Two'), "
      "('o3', 'Three')",
      "insert into tbl_per_work (per_key, work_key) values ('o1', 'w1'), ('o1', 'w2'), "
      "('o2', 'w3')",
      "insert into tbl_per_agent (per_key, agent_key, agent_kind) values ('o1', 'a1', 'per')",
      "insert into tbl_suits (suit_key) values ('s1'), ('s2'), ('s3')",
      "insert into tbl_suit_per (suit_per_key, suit_key, per_key, work_key) values "
      "('sp1', 's1', 'o1', 'w1'), ('sp2', 's2', 'o1', 'w2'), ('sp3', 's3', 'o2', 'w3')"},
     "select concat_ws(':', p.per_key, w.work_key) from tbl_person p left join tbl_per_work w "
     "on w.per_key = p.per_key union all select concat('agent:', agent_key) from tbl_per_agent",
     "select concat(per_key, ':', work_key) from tbl_suit_per",
     "findPersonWorkAndSuit",
     "findPersonWorkSuit",
     "delPersonWork",
     "delClientsPerson"},
    {"cl_key",
     {"insert into tbl_client (cl_key, cl_name) values ('o1', 'One'), ('o2', 'Two'), "
      "('o3', 'Three')",
      "insert into tbl_client_work (cl_key, work_key) values ('o1', 'w1'), ('o1', 'w2'), "
      "('o2', 'w3')",
      "insert into tbl_suits (suit_key, cl_key, work_key) values ('s1', 'o1', 'w1'), "
      "('s2', 'o1', 'w2'), ('s3', 'o2', 'w3')"},
     "select concat_ws(':', c.cl_key, w.work_key) from tbl_client c left join tbl_client_work w "
     "on w.cl_key = c.cl_key",
     "select concat(cl_key, ':', work_key) from tbl_suits",
     "findClientWorkAndSuit",
     "findClientWorkSuit",
     "delClientWork",
     "delClientsClient"},
};

class AddressBookLinksTest : public ::testing::Test {
 protected:
  // The book's rows alone: both books share the cases' table.
  void Seed(const AddressBook& book) {
    static constexpr SqlFixed kTables[] = {"tbl_person",  "tbl_per_work",    "tbl_per_agent",
                                           "tbl_client",  "tbl_client_work", "tbl_suits",
                                           "tbl_suit_per"};
    for (const SqlFixed& table : kTables) db_.Execute("delete from " + table);
    for (const SqlFixed& rows : book.seed) db_.Execute(rows);
  }

  Names Column(const SqlText& sql) {
    Names values;
    const SqlResult result = db_.Query(sql);
    for (const auto& row : result.rows) values.push_back(row.at(0).value_or(""));
    return Sorted(values);
  }

  PeopleTestDatabase db_{"qmx_address_books"};
};

TEST_F(AddressBookLinksTest, ContactsAndCasesOfAnEntryAndOfAContact) {
  for (const AddressBook& book : kBooks) {
    SCOPED_TRACE(book.key);
    Seed(book);
    FieldList entry;
    entry.Set(book.key, "o1");
    const DbReply both = db_.Call(book.work_and_suit, entry);
    ASSERT_EQ(both.Status(), book.work_and_suit) << both.failure;
    EXPECT_EQ(ReplyNames(both), (Names{"Work", "Suits"}));
    std::map<std::string, MemoryTable> sections = ReplySections(both, kWorkAndSuitSections);
    EXPECT_EQ(Sorted(ColumnTexts(sections.at("Work"), "work_key")), (Names{"w1", "w2"}));
    EXPECT_EQ(Sorted(ColumnTexts(sections.at("Suits"), "suit_key")), (Names{"s1", "s2"}));

    FieldList contact;
    contact.Set("work_key", "w3");
    const DbReply of_contact = db_.Call(book.work_suit, contact);
    ASSERT_EQ(of_contact.Status(), book.work_suit) << of_contact.failure;
    EXPECT_EQ(ReplyNames(of_contact), (Names{"Suits"}));
    EXPECT_EQ(ColumnTexts(ReplySections(of_contact, kWorkAndSuitSections).at("Suits"), "suit_key"),
              (Names{"s3"}));
  }
}

// Every line is a key (the session lines match none); an entry goes with its
// contacts and representatives, and the cases keep naming it.
TEST_F(AddressBookLinksTest, DeletesTakeEveryLineAndLeaveTheCasesLinks) {
  for (const AddressBook& book : kBooks) {
    SCOPED_TRACE(book.key);
    Seed(book);
    const DbReply contacts = db_.CallText(book.delete_contacts, "w3\r\nnothing\r\n");
    EXPECT_EQ(contacts.Status(), book.delete_contacts);
    EXPECT_TRUE(contacts.ReplyText().Empty());
    const Names before_entries = Column(book.entries_and_contacts);
    EXPECT_EQ(std::count(before_entries.begin(), before_entries.end(), "o2"), 1);

    const DbReply entries = db_.CallText(book.delete_entries, "o1\r\no3\r\nnothing\r\n");
    EXPECT_EQ(entries.Status(), book.delete_entries);
    EXPECT_TRUE(entries.ReplyText().Empty());
    EXPECT_EQ(Column(book.entries_and_contacts), Names{"o2"});
    EXPECT_EQ(Column(book.links), (Names{"o1:w1", "o1:w2", "o2:w3"}));
  }
}

}  // namespace
}  // namespace qmx::testing
