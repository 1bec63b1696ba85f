// The client directory through DsQMX over TCP: adding and changing clients
// and their contacts, the view, and the search with its visibility (contacts,
// cases and deletes: address_book_links_test).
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

namespace qmx::testing {
namespace {

using Names = std::vector<std::string>;

// Tests the procedures that add, edit, view and search clients, by sending field lists to the
// server and then reading both the reply and the tables. The add and edit tests create their
// client through the server and take its key from the reply, while the view and search tests
// insert fixed rows directly. Three points run through them: when a contact is written, how the
// memo changes form between request, table and reply, and which clients user a may see. Replies
// with sections are split by name before their rows are compared.
constexpr std::string_view kSearchSections[] = {"Clients", "Work", "Suits"};

// A complete client request without key, memo or contact, which the tests add as needed. The name
// is set as given, so a Korean name would have to be converted by the caller.
FieldList ClientFields(std::string_view name) {
  FieldList fields;
  fields.Set("cl_kind", Ko("법인"));
  fields.Set("cl_name", name);
  fields.Set("cl_num", "110-81-1");
  fields.Set("tax_owner", Ko("박대표"));
  fields.Set("view_type", "ALL");
  fields.Set("write_user", "a");
  return fields;
}

class ClientsTest : public ::testing::Test {
 protected:
  // Asks the database for the date, so the dates in the rows are compared with the server's
  // calendar and not with that of the test process.
  std::string Today() { return db_.One("select date_format(curdate(), '%Y-%m-%d')"); }

  // User "a" holds the client right in g1 only. c1 is everybody's, c2 shared
  // with g1, c3 with g2, c4 b's own, c5 a's own.
  void SeedClients() {
    // The rights in g2 are the opposite of those in g1: everything but chkClient is Y. c3 would
    // therefore show up if membership or any other right were enough.
    db_.Execute(
        "insert into tbl_group_user (userId, groupId, chkSuit, chkSch, chkClient, chkAlert) "
        "values ('a', 'g1', 'N', 'N', 'Y', 'N'), ('a', 'g2', 'Y', 'Y', 'N', 'Y')");
    db_.Execute(
        "insert into tbl_client (cl_key, cl_kind, cl_name, cl_num, view_type, view_group, "
        "write_user) values ('c1', 'corp', 'Alpha', '110-1', 'ALL', NULL, 'b'), "
        "('c2', 'corp', 'Alpha Two', '220-2', 'GRP', 'g1', 'b'), "
        "('c3', 'corp', 'Alpha Three', '110-3', 'GRP', 'g2', 'b'), "
        "('c4', 'ind', 'Alpha Four', '110-4', 'USER', NULL, 'b'), "
        "('c5', 'ind', 'Five', '550-5', 'USER', NULL, 'a')");
    // The contact of the hidden c3 resembles the visible ones in name and numbers, so a contact
    // search that forgot the visibility would return c3. c4 and c5 have no contact and can be
    // found by client fields alone.
    db_.Execute(
        "insert into tbl_client_work (cl_key, work_key, work_name, work_phone, work_mobile) "
        "values ('c1', 'cw1', 'Main', '02-100', '010-100'), "
        "('c1', 'cw2', 'Plant', '031-200', '010-200'), "
        "('c2', 'cw3', 'Main', '051-300', '010-300'), "
        "('c3', 'cw4', 'Main', '02-400', '010-400')");
  }

  // Searches as user a with at most one condition. Without a type the count is 0, so the numbered
  // type and text are sent but not read.
  DbReply Search(std::string_view kinds, std::string_view type, std::string_view text) {
    FieldList fields;
    fields.Set("UserId", "a");
    fields.Set("cl_kind", kinds);
    fields.Set("schCnt", type.empty() ? "0" : "1");
    fields.Set("sch_type1", type);
    fields.Set("sch_text1", text);
    return db_.Call("findClientsClient", fields);
  }

  PeopleTestDatabase db_{"qmx_people_clients"};
};

TEST_F(ClientsTest, AddStoresTheMemoAsLinesAndAContactOnlyWhenAskedFor) {
  const std::string packed = PackLineList({Ko("첫 줄"), "second"});
  // Just the exact lower-case yes creates a contact; Yes does not, even though the contact fields
  // are filled in all three requests.
  const struct {
    const char* work_input;
    bool contact;
  } cases[] = {{"yes", true}, {"Yes", false}, {"", false}};
  for (const auto& c : cases) {
    FieldList fields = ClientFields(std::string("Client ") + c.work_input);
    fields.Set("cl_memo", packed);
    fields.Set("work_Input", c.work_input);
    fields.Set("work_name", "Main");
    fields.Set("work_mobile", "010-9");
    fields.Set("work_email", "x@y");
    const DbReply added = db_.Call("addClientsClient", fields);
    ASSERT_EQ(added.Status(), "addClient") << c.work_input << added.failure;
    // Without a contact the reply leaves out the contact fields that were sent, not merely the new
    // key.
    const Names without = {"cl_name", "cl_num", "cl_kind", "cl_key"};
    const Names with = {"cl_name",   "cl_num",      "cl_kind", "cl_key",
                        "work_name", "work_mobile", "work_key"};
    EXPECT_EQ(ReplyNames(added), c.contact ? with : without) << c.work_input;
    const std::string cl_key = added.ReplyText().Get("cl_key");
    EXPECT_EQ(cl_key.size(), 38u);
    const SqlParam key[] = {SqlParam::Text(cl_key)};
    // The packed memo is unpacked on adding: each line is stored with its own CR LF, the last one
    // included. concat gives NULL if one part is NULL, so this also proves that none of the joined
    // columns was left unset.
    EXPECT_EQ(db_.One("select concat(cl_memo, '|', tax_owner, '|', view_type, '|', write_user, "
                      "'|', write_date, '|', edit_date) from tbl_client where cl_key = ?",
                      key),
              Ko("첫 줄") + "\r\nsecond\r\n|" + Ko("박대표") + "|ALL|a|" + Today() + "|" + Today());
    // Joins all contacts of the client, so a second one would show up as a longer text. With no
    // contact group_concat yields NULL, which has to read as empty text here.
    EXPECT_EQ(db_.One("select group_concat(concat(work_key, '|', work_email)) from "
                      "tbl_client_work where cl_key = ?",
                      key),
              c.contact ? added.ReplyText().Get("work_key") + "|x@y" : "")
        << c.work_input;
  }
}

TEST_F(ClientsTest, EditStoresTheMemoAsItArrivesAndTouchesTheContactAsAsked) {
  FieldList fields = ClientFields("Alpha");
  fields.Set("work_Input", "yes");
  fields.Set("work_name", "Main");
  const std::string packed = PackLineList({"one", "two"});
  fields.Set("cl_memo", packed);
  const DbReply added = db_.Call("addClientsClient", fields);
  ASSERT_EQ(added.Status(), "addClient");
  const std::string cl_key = added.ReplyText().Get("cl_key");
  const std::string work_key = added.ReplyText().Get("work_key");
  // Moves the creation date into the past, so that the last check can tell a kept write_date from
  // one that the edit set again.
  db_.Execute("update tbl_client set write_date = '2001-02-03'");
  const SqlParam key[] = {SqlParam::Text(cl_key)};

  // The rows build on each other and must run in this order. The client starts with the one
  // contact from the add; the first edit leaves it at 1, the second adds one and makes it 2, and
  // the third changes the first contact, so the count stays 2.
  const struct {
    const char* work_key;
    const char* work_input;
    const char* work;  // the reply's Work
    const char* contacts_after;
  } cases[] = {
      {"", "", "", "1"},
      {"", "yes", "Add", "2"},
      {"existing", "", "Edit", "2"},
  };
  for (const auto& c : cases) {
    FieldList edit = ClientFields("Alpha Renamed");
    edit.Set("cl_key", cl_key);
    edit.Set("cl_memo", packed);
    // The contact key is known only at run time, so the table uses the word existing as a marker
    // for it.
    edit.Set("work_key", std::string(c.work_key) == "existing" ? work_key : "");
    edit.Set("work_Input", c.work_input);
    edit.Set("work_name", std::string("Office ") + c.work);
    const DbReply edited = db_.Call("editClientsClient", edit);
    ASSERT_EQ(edited.Status(), "editClient") << c.work << edited.failure;
    const FieldList reply = edited.ReplyText();
    // work_name comes back even when no contact was written. The Work field and the contact key
    // appear only if the edit added or changed one.
    Names names = {"cl_name", "cl_num", "cl_kind", "cl_key", "work_name"};
    if (*c.work != '\0') names.insert(names.end(), {"Work", "work_key"});
    EXPECT_EQ(ReplyNames(edited), names) << c.work;
    EXPECT_EQ(reply.Get("Work"), c.work);
    if (std::string(c.work) == "Edit") {
      EXPECT_EQ(reply.Get("work_key"), work_key);
    }
    EXPECT_EQ(db_.One("select count(*) from tbl_client_work where cl_key = ?", key),
              c.contacts_after)
        << c.work;
    if (*c.work != '\0') {
      // Checks the contact by the key in the reply, so an Add must have stored its name in the new
      // row and an Edit in the old one.
      const SqlParam contact[] = {SqlParam::Text(reply.Get("work_key"))};
      EXPECT_EQ(db_.One("select work_name from tbl_client_work where work_key = ?", contact),
                std::string("Office ") + c.work);
    }
  }
  // Unlike the add, the edit stores the packed memo unchanged, so the column equals the text that
  // was sent.
  EXPECT_EQ(db_.One("select concat(cl_name, '|', cl_memo, '|', write_date, '|', edit_date) "
                    "from tbl_client where cl_key = ?",
                    key),
            "Alpha Renamed|" + packed + "|2001-02-03|" + Today());
}

TEST_F(ClientsTest, ViewShowsTheClientWithItsOwnContactAndThePackedMemo) {
  SeedClients();
  // Stores the memo as lines, the form that adding leaves in the table; the view has to pack it
  // again.
  db_.Execute(
      "update tbl_client set cl_memo = 'one\r\ntwo\r\n', tax_num = 'T9' where cl_key = 'c1'");
  // cw3 belongs to c2, so viewing c1 with it shows the client without contact fields. For an
  // unknown client not even the existing contact cw1 is shown, and just the two numbers of the
  // request come back. Columns without a value are left out, which is why c2 lists view_group but
  // no tax_num.
  const struct {
    const char* cl_key;
    const char* work_key;
    Names names;
  } cases[] = {
      {"c1",
       "cw2",
       {"cl_key", "cl_kind", "cl_name", "cl_num", "tax_num", "cl_memo", "view_type", "write_user",
        "work_key", "work_name", "work_phone", "work_mobile", "ClientNo", "WorkNo"}},
      {"c1",
       "cw3",
       {"cl_key", "cl_kind", "cl_name", "cl_num", "tax_num", "cl_memo", "view_type", "write_user",
        "ClientNo", "WorkNo"}},
      {"c2",
       "",
       {"cl_key", "cl_kind", "cl_name", "cl_num", "view_group", "view_type", "write_user",
        "ClientNo", "WorkNo"}},
      {"missing", "cw1", {"ClientNo", "WorkNo"}},
  };
  for (const auto& c : cases) {
    FieldList fields;
    fields.Set("cl_key", c.cl_key);
    fields.Set("work_key", c.work_key);
    fields.Set("ClientNo", "3");
    fields.Set("WorkNo", "5");
    const DbReply view = db_.Call("viewClientsClient", fields);
    ASSERT_EQ(view.Status(), "viewClient") << c.cl_key << view.failure;
    EXPECT_EQ(ReplyNames(view), c.names) << c.cl_key << " " << c.work_key;
    EXPECT_TRUE(view.file.empty());
  }
  FieldList fields;
  fields.Set("cl_key", "c1");
  fields.Set("work_key", "cw2");
  const FieldList reply = db_.Call("viewClientsClient", fields).ReplyText();
  EXPECT_EQ(reply.Get("cl_memo"), PackLineList({"one", "two"}));
  EXPECT_EQ(reply.Get("work_name"), "Plant");
}

TEST_F(ClientsTest, SearchShowsOnlyVisibleClientsOncePerMatchingContact) {
  SeedClients();
  // The list of kinds has no short limit: the seventh item, corp, still filters. The number
  // matches from its start, so 110 finds c1 and 10 finds nothing, while names ignore case. A
  // contact condition gives one row per matching contact: 010- fits both contacts of c1 and one of
  // c2, hence c1 twice.
  const struct {
    const char* kinds;
    const char* type;
    const char* text;
    Names keys;  // sorted
  } cases[] = {
      {"", "", "", {"c1", "c2", "c5"}},
      {"ind", "", "", {"c5"}},
      {"x%y%z%q%r%s%corp", "", "", {"c1", "c2"}},
      {"", "AA", "alpha", {"c1", "c2"}},
      {"", "AB", "110", {"c1"}},
      {"", "AB", "10", {}},
      {"", "AC", "main", {"c1", "c2"}},
      {"", "AD", "02-", {"c1"}},
      {"", "AE", "010-", {"c1", "c1", "c2"}},
  };
  for (const auto& c : cases) {
    const DbReply search = Search(c.kinds, c.type, c.text);
    ASSERT_EQ(search.Status(), "findClientsClient") << c.type << search.failure;
    std::map<std::string, MemoryTable> sections = ReplySections(search, kSearchSections);
    Names keys = ColumnTexts(sections.at("Clients"), "cl_key");
    // Must be read before the sort, because the reply describes the first client in its own order,
    // not the smallest key.
    const std::string first = keys.empty() ? "" : keys.front();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, c.keys) << c.kinds << " " << c.type;
    EXPECT_TRUE(sections.at("Clients").FieldIndex("cl_memo").has_value());
    EXPECT_EQ(search.ReplyText().Get("cl_key"), first);
    if (!keys.empty()) {
      EXPECT_EQ(ReplyNames(search), (Names{"cl_key", "Clients", "Work", "Suits"}));
      // The Work section holds all contacts of that client, not just the matching ones: 02-
      // matches one contact of c1, but both are expected.
      const SqlParam key[] = {SqlParam::Text(first)};
      EXPECT_EQ(std::to_string(sections.at("Work").RowCount()),
                db_.One("select count(*) from tbl_client_work where cl_key = ?", key));
    } else {
      EXPECT_EQ(ReplyNames(search), (Names{"Clients"}));
    }
  }
  // BA is a valid code in the search for persons but not here, so the call must fail and not drop
  // the condition.
  const DbReply unknown = Search("", "BA", "Main");
  EXPECT_EQ(unknown.Status(), "Error");
  EXPECT_TRUE(unknown.ReplyText().Empty());
}

}  // namespace
}  // namespace qmx::testing
