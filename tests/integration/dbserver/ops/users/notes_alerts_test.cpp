// Notes between users, the day's messages and alerts that fall due.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "common/field_list.h"
#include "common/memory_table_stream.h"
#include "common/packed_lines.h"
#include "people_test_database.h"

namespace qmx::testing {
namespace {

// Runs the note and alert operations against a test database and checks both the reply and the
// rows left behind. Most requests go in as named fields through Call, the deletes as plain lines
// through CallText; a reply brings a status, text and, for the reads, a file holding memory table
// streams. The base fixture holds the database, and the alert fixture derived from it adds entries
// and alerts before its test bodies run.
class NotesAlertsTest : public ::testing::Test {
 protected:
  // Asks the database for the date, so that expected dates follow its clock and not that of the
  // test process.
  std::string Today() { return db_.One("select date_format(curdate(), '%Y-%m-%d')"); }

  PeopleTestDatabase db_{"qmx_people_notes"};
};

TEST_F(NotesAlertsTest, NoteGoesToEveryRecipientBetweenPercentMarks) {
  FieldList fields;
  fields.Set("send_user", "a");
  fields.Set("send_name", "Lee");
  fields.Set("send_nick", "L");
  fields.Set("content", PackLineList({"first", "second"}));
  // Percent marks split the recipients and an empty piece names nobody: b%%c% gives b and c, hence
  // the two rows below.
  fields.Set("post_user", "b%%c%");
  const DbReply added = db_.Call("addUserNote", fields);
  ASSERT_EQ(added.Status(), "addUserNote") << added.failure;
  EXPECT_TRUE(added.ReplyText().Empty());

  const SqlResult notes = db_.Query(
      "select post_user, send_user, send_name, send_nick, send_date, content, readchk, chk "
      "from tbl_user_note order by seq");
  ASSERT_EQ(notes.rows.size(), 2u);
  // The two packed lines come back with a line end after each, the last one included, and both
  // check flags start as N.
  const std::vector<std::optional<std::string>> expected_b = {
      "b", "a", "Lee", "L", Today(), "first\r\nsecond\r\n", "N", "N"};
  EXPECT_EQ(notes.rows[0], expected_b);
  EXPECT_EQ(notes.rows[1][0], "c");

  FieldList mine;
  mine.Set("write_user", "c");
  const DbReply note = db_.Call("getMyNote", mine);
  ASSERT_EQ(note.Status(), "getMyNote") << note.failure;
  // Msg carries the byte length of the result file, not the number of notes.
  EXPECT_EQ(note.ReplyText().Get("Msg"), std::to_string(note.file.size()));
  const MemoryTable table = ReadMemoryTableStream(note.file);
  ASSERT_EQ(table.RowCount(), 1u);
  EXPECT_EQ(table.GetText(0, *table.FieldIndex("send_name")), "Lee");
}

TEST_F(NotesAlertsTest, OneBadNoteNumberDeletesNothing) {
  db_.Execute("insert into tbl_user_note (seq, post_user) values (7, 'b'), (8, 'b'), (9, 'c')");
  const struct {
    const char* lines;
    const char* status;
    const char* left;
  } cases[] = {{"7\r\nx8\r\n", "Error", "3"},
               {"7\r\n8.0\r\n", "Error", "3"},
               {"7\r\n8\r\n", "DelUserNote", "1"},
               {"9\r\n", "DelUserNote", "0"}};
  for (const auto& c : cases) {
    const DbReply reply = db_.CallText("DelUserNote", c.lines);
    EXPECT_EQ(reply.Status(), c.status) << c.lines;
    EXPECT_TRUE(reply.ReplyText().Empty()) << c.lines;
    EXPECT_EQ(db_.One("select count(*) from tbl_user_note"), c.left) << c.lines;
  }
}

TEST_F(NotesAlertsTest, MessagesOfTodayComeWithTheirCaseAndTheNotes) {
  // Bound to the date of v1 only; v2 keeps a date long past and must stay out of the reply.
  const SqlParam today[] = {SqlParam::Text(Today())};
  db_.Execute("insert into tbl_suits (suit_key, suit_name, lawyer) values ('s1', 'Case', 'Lee')");
  db_.Execute(
      "insert into tbl_view_status (view_key, view_date, write_user, suit_key) values "
      "('v1', ?, 'kim', 's1'), ('v2', '2001-01-01', 'kim', 's1')",
      today);
  db_.Execute("insert into tbl_user_note (post_user, content) values ('kim', 'hello')");
  FieldList fields;
  fields.Set("write_user", "kim");
  const DbReply reply = db_.Call("getMyMessage", fields);
  ASSERT_EQ(reply.Status(), "getMyMessage") << reply.failure;
  // The file holds two table streams back to back. Status gives the length of the first and Msg
  // that of the second, so the two must add up to the whole file before it is cut at status_size.
  const size_t status_size = std::stoul(reply.ReplyText().Get("Status"));
  ASSERT_EQ(status_size + std::stoul(reply.ReplyText().Get("Msg")), reply.file.size());
  const MemoryTable status = ReadMemoryTableStream(reply.file.substr(0, status_size));
  ASSERT_EQ(status.RowCount(), 1u);
  EXPECT_EQ(status.GetText(0, *status.FieldIndex("view_key")), "v1");
  EXPECT_EQ(status.GetText(0, *status.FieldIndex("suit_name")), "Case");
  EXPECT_EQ(status.GetText(0, *status.FieldIndex("lawyer")), "Lee");
  const MemoryTable notes = ReadMemoryTableStream(reply.file.substr(status_size));
  ASSERT_EQ(notes.RowCount(), 1u);
  EXPECT_EQ(notes.GetText(0, *notes.FieldIndex("content")), "hello");
}

class AlertWindowTest : public NotesAlertsTest {
 protected:
  void SetUp() override {
    db_.Execute(
        "insert into tbl_view_status (view_key, write_user, subject) values "
        "('v1', 'kim', 'one'), ('v2', 'kim', 'two'), ('v3', 'kim', 'three'), "
        "('v4', 'KIM', 'four'), ('v5', 'lee', 'five')");
    // al1 ends at the second in which al2 starts, which tests both bounds at once. al3 and al4
    // overlap for one user spelled in two letter cases, and al5 ends before them.
    db_.Execute(
        "insert into tbl_alert_status (alert_key, view_key, alram_start, alram_end, view_user) "
        "values ('al1', 'v1', '2026-03-02 10:00:00', '2026-03-02 11:00:00', 'kim'), "
        "('al2', 'v2', '2026-03-02 11:00:00', '2026-03-02 12:00:00', 'kim'), "
        "('al3', 'v3', '2026-03-02 13:00:00', '2026-03-02 14:00:00', 'kim'), "
        "('al4', 'v4', '2026-03-02 13:30:00', '2026-03-02 14:00:00', 'KIM'), "
        "('al5', 'v5', '2026-03-02 13:00:00', '2026-03-02 13:45:00', 'lee')");
  }
};

TEST_F(AlertWindowTest, WindowIncludesItsStartAndEnd) {
  // Both ends count: at 11:00:00 al1 is still due and al2 already is, while 09:59:59 and 12:00:01
  // lie one second outside.
  const struct {
    const char* time;
    const char* alerts;
  } cases[] = {{"2026-03-02 09:59:59", ""},
               {"2026-03-02 10:00:00", "al1"},
               {"2026-03-02 11:00:00", "al1,al2"},
               {"2026-03-02 12:00:00", "al2"},
               {"2026-03-02 12:00:01", ""}};
  for (const auto& c : cases) {
    FieldList fields;
    fields.Set("view_user", "kim");
    fields.Set("scTime", c.time);
    const DbReply reply = db_.Call("getMyAlertMsg", fields);
    ASSERT_EQ(reply.Status(), "getMyAlertMsg") << c.time << reply.failure;
    EXPECT_EQ(reply.ReplyText().Get("Alert"), std::to_string(reply.file.size())) << c.time;
    const MemoryTable table = ReadMemoryTableStream(reply.file);
    // Joined in reply order, so the 11:00:00 case also expects al1 ahead of al2.
    std::string keys;
    for (size_t row = 0; row < table.RowCount(); ++row) {
      if (!keys.empty()) keys += ",";
      keys += table.GetText(row, *table.FieldIndex("alert_key"));
    }
    EXPECT_EQ(keys, c.alerts) << c.time;
    // The subject is a column of the view entry, not of the alert, so its presence shows that the
    // two were joined.
    if (table.RowCount() > 0) {
      EXPECT_TRUE(table.FieldIndex("subject").has_value()) << c.time;
    }
  }
}

TEST_F(AlertWindowTest, TimeMessageListsEachUserOnceThenTheTime) {
  // At 13:30:00 al3, al4 and al5 are due, yet kim and KIM make one user beside lee. At 14:00:00
  // al5 is over, and at 11:30:00 only al2 is open.
  const struct {
    const char* time;
    std::vector<std::string> users;
  } cases[] = {{"2026-03-02 13:30:00", {"kim", "lee"}},
               {"2026-03-02 14:00:00", {"kim"}},
               {"2026-03-02 11:30:00", {"kim"}},
               {"2026-03-02 15:00:00", {}}};
  for (const auto& c : cases) {
    FieldList fields;
    fields.Set("scTime", c.time);
    const DbReply reply = db_.Call("getTimeMessage", fields);
    ASSERT_EQ(reply.Status(), "getTimeMessage") << c.time << reply.failure;
    std::vector<std::string> lines = reply.ReplyText().Lines();
    ASSERT_FALSE(lines.empty()) << c.time;
    EXPECT_EQ(lines.back(), std::string("scTime=") + c.time);
    lines.pop_back();
    for (std::string& line : lines) {
      // Either spelling of kim may be the one listed, so letter case is levelled; the sort below
      // does the same for the order of users.
      for (char& ch : line) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, c.users) << c.time;
  }

  // The key none matches no alert and does not spoil the delete of the other two.
  const DbReply deleted = db_.CallText("DelUserAlert", "al3\r\nal4\r\nnone\r\n");
  EXPECT_EQ(deleted.Status(), "DelUserAlert");
  EXPECT_EQ(db_.One("select group_concat(alert_key order by alert_key) from tbl_alert_status"),
            "al1,al2,al5");
}

}  // namespace
}  // namespace qmx::testing
