// Appointments, anniversaries and the printed calendar through DsQMX over
// TCP: the rows and their announcements to the users, the searches, and the
// calendar of a user's entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "common/codepage.h"
#include "common/day_number.h"
#include "common/field_list.h"
#include "common/memory_table_stream.h"
#include "common/packed_lines.h"
#include "common/settings_store.h"
#include "people_test_database.h"
#include "suit_test_rows.h"

namespace qmx::testing {
namespace {

// What tells the two kinds apart for their requests and rows.
struct ScheduleKindNames {
  // The add, edit, remove and find words double as the status a successful request answers with,
  // so tests compare the reply's status with the same member they called.
  const char* add;
  const char* edit;
  const char* remove;
  const char* find;
  const char* table;
  // The key, the date column and the table name go into SQL text as quoted identifiers; key and
  // date are also the names under which a request sends those values.
  const char* key;
  const char* date;
  const char* from;
  const char* to;
  const char* view_kind;  // UTF-8
};

// The members are filled by position and all are plain strings, so a member inserted in the middle
// of the struct shifts both constants without a compile error.
constexpr ScheduleKindNames kAppointment{
    "addSchSche", "editSchSche", "DetSchSchedule", "findSchSchedule", "tbl_schedule",
    "sch_key",    "sch_date",    "sch_date1",      "sch_date2",       "약속일정"};
constexpr ScheduleKindNames kAnniversary{
    "addSchAnni", "editSchAnni", "DetSchAnni", "findSchAnni", "tbl_anniversary",
    "anni_key",   "anni_date",   "anni_date1", "anni_date2",  "기념일"};

// Today moved by `days`, as dates are written.
std::string Day(int days) {
  // Adding happens on the day number rather than on the text, so month and year ends roll over
  // correctly.
  return FormatDateText(ParseDateText(TodayText()) + days);
}

// GoogleTest builds a new fixture for each test, but the loops inside a test share one database.
// Cases that reuse keys such as k1 therefore have to clear or delete the rows of the case before.
class SchedulesTest : public ::testing::Test {
 protected:
  // Group g1: kim sees schedules and takes alerts, lee sees schedules but
  // takes no alerts, park takes alerts but does not see schedules.
  SchedulesTest() {
    db_.AddUser("kim", "Kim", "P");
    db_.AddUser("lee", "Lee", "P");
    db_.AddUser("park", "Park", "P");
    // These flags matter only for entries shared with the group: a GRP entry is copied to kim and
    // lee and alerts kim alone. An ALL entry reaches all three users with copies and alerts,
    // whatever their flags say.
    Seed(db_, "tbl_group_user",
         {{"groupId", "g1"}, {"userId", "kim"}, {"chkSch", "Y"}, {"chkAlert", "Y"}});
    Seed(db_, "tbl_group_user",
         {{"groupId", "g1"}, {"userId", "lee"}, {"chkSch", "Y"}, {"chkAlert", "N"}});
    Seed(db_, "tbl_group_user",
         {{"groupId", "g1"}, {"userId", "park"}, {"chkSch", "N"}, {"chkAlert", "Y"}});
  }

  // A row of kim's without reminder, dated `date`.
  static FieldList Row(const ScheduleKindNames& kind, std::string_view key, std::string_view date,
                       std::string_view view_type) {
    // The values are chosen so that storing changes them visibly: packed texts become lines, msg
    // "True" becomes Y and msg_result "0" becomes N. StoredRow shows these converted forms.
    FieldList fields;
    fields.Set(kind.key, key);
    fields.Set(kind.date, date);
    fields.Set("subject", Ko("상담"));
    fields.Set("content", PackLineList({Ko("첫 줄"), Ko("둘째 줄")}));
    fields.Set("alram", "False");
    fields.Set("msg", "True");
    fields.Set("msg_time", "09:30");
    // The second line carries quotes and a percent sign of its own, so that the stored text shows
    // whether unpacking leaves them alone.
    fields.Set("msg_text", PackLineList({Ko("문자"), "\"50%\""}));
    fields.Set("msg_take", "010-1");
    fields.Set("msg_send", "010-2");
    fields.Set("msg_result", "0");
    fields.Set("suit_key", "s1");
    fields.Set("client_key", "c1");
    fields.Set("write_user", "kim");
    fields.Set("view_type", view_type);
    // The group is sent for every visibility; the ALL and USER cases expect recipients that do not
    // depend on it.
    fields.Set("view_group", "g1");
    return fields;
  }
  static void SetReminder(FieldList& fields, std::string_view on, std::string_view days_ahead,
                          std::string_view date, std::string_view start, std::string_view end) {
    // Overrides the "False" that Row puts in, so call it after Row. The days ahead come as Korean
    // text with the number in front, and the date is passed on unchecked so that a test can send
    // one that is no date.
    fields.Set("alram", on);
    fields.Set("alram_kind", Ko(days_ahead));
    fields.Set("alram_date", date);
    fields.Set("alram_start", start);
    fields.Set("alram_end", end);
  }

  // The first column of every row, in UTF-8, for the statement with `key` bound.
  std::vector<std::string> Column(const SqlText& sql, std::string_view key) {
    // Exactly one value is bound, so the statement must hold a single placeholder. Null columns
    // come back as empty text, and the code page conversion lets results be compared with the
    // UTF-8 literals of this source.
    const SqlParam params[] = {SqlParam::Text(key)};
    std::vector<std::string> values;
    for (const auto& row : db_.Query(sql, params).rows)
      values.push_back(Cp949ToUtf8(row[0].value_or("")));
    return values;
  }
  // The copies of item `key`: "user|view date|kind|subject|content|suit|client".
  std::vector<std::string> ViewCopies(std::string_view key) {
    // concat_ws skips nulls, so a null column would show as a missing bar and not as an empty
    // part. The ordering puts kim before lee before park, and expected lists must be written in
    // that order.
    return Column(
        "select concat_ws('|', write_user, view_date, kind, subject, content, suit_key, "
        "client_key) as copy from tbl_view_status where rela_key = ? order by copy",
        key);
  }
  std::vector<std::string> ViewKeys(std::string_view key) {
    // The copies of one item share a single view key across users, so a correctly announced item
    // gives exactly one value here.
    return Column("select distinct view_key from tbl_view_status where rela_key = ?", key);
  }
  // The alerts of item `key`: "user start-end", each under its item's view key.
  std::vector<std::string> Alerts(std::string_view key) {
    // The join wants both the view key and the user to match, so an alert without a copy for the
    // same user drops out of the result. Tests that must notice such strays count tbl_alert_status
    // directly as well.
    return Column(
        "select concat(a.view_user, ' ', date_format(a.alram_start, '%Y-%m-%d %H:%i'), '-', "
        "date_format(a.alram_end, '%Y-%m-%d %H:%i')) as alert from tbl_alert_status a "
        "join tbl_view_status v on v.view_key = a.view_key and v.write_user = a.view_user "
        "where a.rela_key = ? and a.suit_key = 's1' order by alert",
        key);
  }
  // The stored row: "date|subject|content|alram|msg|msg_text|msg_result|suit|client|owner|
  // visibility|write date|edit date".
  std::string StoredRow(const ScheduleKindNames& kind, std::string_view key) {
    // Names of tables and columns cannot be bound as parameters, so they are quoted into the text
    // while the key is bound. An empty column still leaves its two bars, as in "Y||N" for an empty
    // msg_text.
    const std::vector<std::string> rows =
        Column("select concat_ws('|', " + QuoteIdentifier(kind.date) +
                   ", subject, content, alram, msg, msg_text, msg_result, suit_key, client_key, "
                   "write_user, view_type, write_date, edit_date) from " +
                   QuoteIdentifier(kind.table) + " where " + QuoteIdentifier(kind.key) + " = ?",
               key);
    // Empty text stands for "no such row", which is what the delete checks compare with.
    return rows.empty() ? "" : rows.front();
  }

  PeopleTestDatabase db_{"qmx_schedules"};
};

// `users`' alerts from `start` to `end` of each of `days`.
std::vector<std::string> DailyAlerts(const std::vector<std::string>& users,
                                     const std::vector<std::string>& days, const char* start,
                                     const char* end) {
  // One line is made per user and day, so {"kim"} with three days gives three alerts, and an empty
  // list of users or days gives none.
  std::vector<std::string> alerts;
  for (const std::string& user : users) {
    for (const std::string& day : days)
      alerts.push_back(user + " " + day + " " + start + "-" + day + " " + end);
  }
  // Alerts returns its rows ordered by the same text, so the two lists can be compared element by
  // element.
  std::sort(alerts.begin(), alerts.end());
  return alerts;
}

// Covers each visibility with reminders on, off and undatable. A reminder runs from the given
// number of days before its date up to the date itself: "2일전" on Day(6) gives Day(4), Day(5) and
// Day(6).
TEST_F(SchedulesTest, AddedRowsAreStoredAndAnnouncedWithTheirReminders) {
  const struct {
    const ScheduleKindNames* kind;
    const char* view_type;
    const char* reminder_on;
    const char* days_ahead;
    std::string reminder_date;
    std::vector<std::string> copy_users;
    // Empty both for a reminder that is switched off and for the date "someday". In the latter
    // case the request still succeeds and the row and its copies are written; only the alerts are
    // left out.
    std::vector<std::string> alerts;
  } cases[] = {
      // The reminder day and the day before, for every recipient.
      {&kAppointment,
       "ALL",
       "True",
       "1일전",
       Day(5),
       {"kim", "lee", "park"},
       DailyAlerts({"kim", "lee", "park"}, {Day(4), Day(5)}, "09:00", "18:00")},
      {&kAnniversary, "USER", "False", "3일전", Day(5), {"kim"}, {}},
      {&kAnniversary,
       "GRP",
       "-1",
       "2일전",
       Day(6),
       {"kim", "lee"},
       DailyAlerts({"kim"}, {Day(4), Day(5), Day(6)}, "09:00", "18:00")},
      {&kAppointment, "GRP", "True", "1일전", "someday", {"kim", "lee"}, {}},
  };
  for (const auto& c : cases) {
    const ScheduleKindNames& kind = *c.kind;
    const std::string label = std::string(kind.add) + " " + c.view_type + " " + c.reminder_on;
    // Every case stores its row under k1, and both kinds write to the same two status tables, so
    // all three are emptied first.
    db_.Execute("delete from " + QuoteIdentifier(kind.table));
    db_.Execute("delete from tbl_view_status");
    db_.Execute("delete from tbl_alert_status");
    FieldList fields = Row(kind, "k1", Day(7), c.view_type);
    SetReminder(fields, c.reminder_on, c.days_ahead, c.reminder_date, "09:00", "18:00");
    const DbReply reply = db_.Call(kind.add, fields);
    ASSERT_EQ(reply.Status(), kind.add) << label << reply.failure;
    EXPECT_TRUE(reply.ReplyText().Empty()) << label;

    // Multi-line texts unpacked, Y/N fields as booleans, written today.
    const std::string alram = ParseBooleanText(c.reminder_on) ? "Y" : "N";
    // Each unpacked line ends in CR LF, the last one included. The reminder flag "-1" counts as
    // true and must be stored as Y, just like "True".
    EXPECT_EQ(StoredRow(kind, "k1"), Day(7) + "|상담|첫 줄\r\n둘째 줄\r\n|" + alram +
                                         "|Y|문자\r\n\"50%\"\r\n|N|s1|c1|kim|" + c.view_type + "|" +
                                         Day(0) + "|" + Day(0))
        << label;
    std::vector<std::string> copies;
    for (const std::string& user : c.copy_users)
      copies.push_back(user + "|" + Day(7) + "|" + kind.view_kind +
                       "|상담|첫 줄\r\n둘째 줄\r\n|s1|c1");
    EXPECT_EQ(ViewCopies("k1"), copies) << label;
    const std::vector<std::string> view_keys = ViewKeys("k1");
    ASSERT_EQ(view_keys.size(), 1u) << label;
    // The key is new for each announcement, so its value cannot be predicted and only its length
    // is checked.
    EXPECT_EQ(view_keys.front().size(), 38u) << label;
    EXPECT_EQ(Alerts("k1"), c.alerts) << label;
    // Counts without the join in Alerts, so an alert with a wrong view key, user or case makes the
    // numbers differ.
    EXPECT_EQ(db_.One("select count(*) from tbl_alert_status"), std::to_string(c.alerts.size()))
        << label;
  }
}

// Runs add, edit and delete on k1 while k2 stays beside it as a row that none of the steps on k1
// may touch.
TEST_F(SchedulesTest, EditReplacesTheAnnouncementAndDeleteRemovesRowsAndAnnouncements) {
  for (const ScheduleKindNames* kind : {&kAppointment, &kAnniversary}) {
    const std::string label = kind->edit;
    FieldList first = Row(*kind, "k1", Day(5), "ALL");
    SetReminder(first, "True", "1일전", Day(5), "09:00", "18:00");
    ASSERT_EQ(db_.Call(kind->add, first).Status(), kind->add) << label;
    ASSERT_EQ(db_.Call(kind->add, Row(*kind, "k2", Day(6), "ALL")).Status(), kind->add) << label;
    const SqlParam key[] = {SqlParam::Text("k1")};
    // The add wrote today's date, which an edit that wrongly renewed it would write again. Moving
    // it to the year 2000 makes the two outcomes differ.
    db_.Execute("update " + QuoteIdentifier(kind->table) + " set write_date = '2000-01-01' where " +
                    QuoteIdentifier(kind->key) + " = ?",
                key);
    const std::vector<std::string> old_view_keys = ViewKeys("k1");

    // Going from ALL to USER means the copies and alerts of lee and park have to disappear, not
    // merely change their text.
    FieldList edited = Row(*kind, "k1", Day(9), "USER");
    edited.Set("subject", Ko("재상담"));
    edited.Set("content", PackLineList({Ko("바뀐 줄"), "50%"}));
    edited.Set("msg_text", "");
    SetReminder(edited, "True", "2일전", Day(9), "10:00", "11:00");
    const DbReply reply = db_.Call(kind->edit, edited);
    ASSERT_EQ(reply.Status(), kind->edit) << label << reply.failure;
    EXPECT_TRUE(reply.ReplyText().Empty()) << label;

    // Appointments store the new texts as lines, anniversaries as they came;
    // the creation date stays.
    const std::string content = kind == &kAppointment ? "바뀐 줄\r\n50%\r\n"
                                                      : "바뀐 줄\x04"
                                                        "50%";
    // For an anniversary the text keeps the 0x04 byte that PackLineList puts between lines. Its
    // literal is split after that byte because a hex escape would otherwise swallow the digits of
    // "50%".
    EXPECT_EQ(StoredRow(*kind, "k1"),
              Day(9) + "|재상담|" + content + "|Y|Y||N|s1|c1|kim|USER|2000-01-01|" + Day(0))
        << label;
    // The copy holds unpacked lines for both kinds, even though the anniversary's own row does
    // not.
    EXPECT_EQ(ViewCopies("k1"), std::vector<std::string>{"kim|" + Day(9) + "|" + kind->view_kind +
                                                         "|재상담|바뀐 줄\r\n50%\r\n|s1|c1"})
        << label;
    ASSERT_EQ(ViewKeys("k1").size(), 1u) << label;
    // An edit replaces the announcement as a whole, so the copies come back under a different view
    // key.
    EXPECT_NE(ViewKeys("k1"), old_view_keys) << label;
    // Two days before Day(9) gives Day(7) to Day(9). The earlier alerts, from 09:00 to 18:00 for
    // three users, must be gone.
    EXPECT_EQ(Alerts("k1"), DailyAlerts({"kim"}, {Day(7), Day(8), Day(9)}, "10:00", "11:00"))
        << label;

    // A key of nothing changes nothing; the other row keeps its announcement.
    const DbReply removed = db_.CallText(kind->remove, "k1\r\nk9\r\n");
    // The request body is a list of keys, one per line; k9 was never stored and does not turn the
    // answer into an error.
    ASSERT_EQ(removed.Status(), kind->remove) << label << removed.failure;
    EXPECT_TRUE(removed.ReplyText().Empty()) << label;
    EXPECT_EQ(StoredRow(*kind, "k1"), "") << label;
    EXPECT_TRUE(ViewCopies("k1").empty()) << label;
    // Asked of the table itself, because Alerts joins with the copies and would report nothing
    // once those are gone, even if alerts were left behind.
    EXPECT_EQ(db_.One("select count(*) from tbl_alert_status where rela_key = 'k1'"), "0") << label;
    EXPECT_NE(StoredRow(*kind, "k2"), "") << label;
    EXPECT_EQ(ViewCopies("k2").size(), 3u) << label;

    // Besides checking removal of a single key, this leaves the shared status tables without
    // copies before the second kind reuses k1 and k2.
    ASSERT_EQ(db_.CallText(kind->remove, "k2\r\n").Status(), kind->remove) << label;
    EXPECT_EQ(db_.One("select count(*) from tbl_view_status"), "0") << label;
  }
}

TEST_F(SchedulesTest, SearchesFilterByDatesTextsAndVisibility) {
  // The rows are inserted straight into each kind's table, without an add request, so owners,
  // groups and fixed dates can be set freely.
  struct Stored {
    const char* key;
    const char* date;
    const char* subject;
    const char* content;
    const char* view_type;
    const char* view_group;
    const char* owner;
  };
  // kim sees r1 (everybody's), r2 (g1, where kim may see schedules) and r4
  // (kim's own); r3 is shared with a group kim is not in, r5 is lee's own.
  const Stored rows[] = {
      {"r1", "2026-03-10", "상담 50%", "계약서 검토\r\n", "ALL", "", "lee"},
      {"r2", "2026-03-12", "회의", "계약 갱신\r\n", "GRP", "g1", "lee"},
      {"r3", "2026-03-15", "상담", "", "GRP", "g2", "lee"},
      {"r4", "2026-03-11", "개인", "검토\r\n", "USER", "", "kim"},
      {"r5", "2026-03-13", "개인", "", "USER", "", "lee"},
  };
  // The cases use AA to search the subject and AB to search the content; AC is no known type and
  // makes the whole search fail.
  struct Text {
    const char* type;
    const char* text;
  };
  // Both date bounds are inclusive, but they count only as a pair: from 2026-03-11 without an end,
  // r1 of 2026-03-10 is still found. Several texts must all match: "상담" in the subject and "검토" in
  // the content leave r1, while either one alone would also let r4 in.
  const struct {
    const char* user;
    const char* from;
    const char* to;
    std::vector<Text> texts;
    const char* status;  // "" for the kind's answer word
    std::vector<std::string> keys;
  } cases[] = {
      {"kim", "", "", {}, "", {"r1", "r2", "r4"}},
      {"park", "", "", {}, "", {"r1"}},
      {"lee", "", "", {}, "", {"r1", "r2", "r3", "r5"}},
      {"kim", "2026-03-10", "2026-03-11", {}, "", {"r1", "r4"}},
      {"kim", "2026-03-11", "", {}, "", {"r1", "r2", "r4"}},
      {"kim", "", "", {{"AA", "50%"}}, "", {"r1"}},
      {"kim", "", "", {{"AB", "계약"}}, "", {"r1", "r2"}},
      {"kim", "", "", {{"AA", "상담"}, {"AB", "검토"}}, "", {"r1"}},
      {"kim", "", "", {{"AA", "상담"}, {"AC", "검토"}}, "Error", {}},
  };
  for (const ScheduleKindNames* kind : {&kAppointment, &kAnniversary}) {
    for (const Stored& row : rows) {
      const SqlParam params[] = {SqlParam::Text(row.key),         SqlParam::Text(row.date),
                                 SqlParam::Text(Ko(row.subject)), SqlParam::Text(Ko(row.content)),
                                 SqlParam::Text(row.view_type),   SqlParam::Text(row.view_group),
                                 SqlParam::Text(row.owner)};
      db_.Execute("insert into " + QuoteIdentifier(kind->table) + " (" +
                      QuoteIdentifier(kind->key) + ", " + QuoteIdentifier(kind->date) +
                      ", subject, content, view_type, view_group, write_user) "
                      "values (?, ?, ?, ?, ?, ?, ?)",
                  params);
    }
    for (const auto& c : cases) {
      FieldList fields;
      fields.Set(kind->from, c.from);
      fields.Set(kind->to, c.to);
      // The count tells how many numbered type and text entries follow; the numbering starts at 1,
      // hence the added one below.
      fields.Set("schCnt", std::to_string(c.texts.size()));
      for (size_t i = 0; i < c.texts.size(); ++i) {
        fields.SetEntry("sch_type", static_cast<int>(i) + 1, c.texts[i].type);
        fields.SetEntry("sch_text", static_cast<int>(i) + 1, Ko(c.texts[i].text));
      }
      fields.Set("write_user", c.user);
      const std::string label = std::string(kind->find) + "\r\n" + fields.Text();
      const DbReply reply = db_.Call(kind->find, fields);
      const std::string status = *c.status == '\0' ? kind->find : c.status;
      ASSERT_EQ(reply.Status(), status) << label << reply.failure;
      EXPECT_TRUE(reply.ReplyText().Empty()) << label;
      if (status == "Error") {
        // A refused search carries no table, so the case ends here before the stream is read.
        EXPECT_TRUE(reply.file.empty()) << label;
        continue;
      }
      const MemoryTable table = ReadMemoryTableStream(reply.file);
      // Every column of the table.
      EXPECT_EQ(table.FieldCount(), 23u) << label;
      std::vector<std::string> keys = ColumnTexts(table, kind->key);
      // The order of the found rows is not part of the check; the expected keys are listed in
      // sorted order.
      std::sort(keys.begin(), keys.end());
      EXPECT_EQ(keys, c.keys) << label;
    }
  }
}

// A reminder of ten thousand days makes an alert row a day for every
// recipient, and a calendar of ten thousand years a row a week: both are
// refused before anything is written or built.
TEST_F(SchedulesTest, OversizedRemindersAndCalendarsAreRefused) {
  // The limit lies between the two reminders: 10000 days is refused for add and edit alike, 9999
  // days is accepted.
  FieldList far_reminder = Row(kAppointment, "k1", Day(7), "ALL");
  SetReminder(far_reminder, "True", "10000일전", Day(7), "09:00", "18:00");
  FieldList far_anniversary = Row(kAnniversary, "k1", Day(7), "USER");
  SetReminder(far_anniversary, "True", "9999일전", Day(30), "09:00", "18:00");
  FieldList long_calendar;
  long_calendar.Set("view_date1", "0001-01-01");
  long_calendar.Set("view_date2", "9999-12-31");
  long_calendar.Set("write_user", "kim");
  const struct {
    const char* proc;
    const FieldList& fields;
    const char* status;
  } cases[] = {
      {"addSchSche", far_reminder, "Error"},
      {"editSchSche", far_reminder, "Error"},
      {"addSchAnni", far_anniversary, "addSchAnni"},
      {"PrCalendar", long_calendar, "Error"},
  };
  for (const auto& c : cases) {
    const DbReply reply = db_.Call(c.proc, c.fields);
    EXPECT_EQ(reply.Status(), c.status) << c.proc << reply.failure;
    if (std::string_view(c.status) == "Error") {
      EXPECT_TRUE(reply.file.empty()) << c.proc;
      EXPECT_TRUE(reply.ReplyText().Empty()) << c.proc;
    }
  }
  // This covers the refused edit too, which must not leave a row either.
  EXPECT_EQ(db_.One("select count(*) from tbl_schedule"), "0");
  // Limited to the appointments' kind, since the accepted anniversary puts its own copy into the
  // same table.
  EXPECT_EQ(db_.One("select count(*) from tbl_view_status where kind = ?",
                    std::vector{SqlParam::Text(Ko("약속일정"))}),
            "0");
  // The longest reminder a request may make; of its days only those still
  // ahead get an alert.
  EXPECT_EQ(db_.One("select count(*) from tbl_alert_status where alram_start >= ?",
                    std::vector{SqlParam::Text(Day(1))}),
            "30");
}

// kim's entries in May 2026 around case s1 (its first client party's
// contact has a phone but no mobile, its court is a text only), and a
// Tuesday with a hearing and then an appointment.
class PrintedCalendarTest : public SchedulesTest {
 protected:
  // The reply echoes the request with the session's fields, all but the
  // password.
  FieldList Echo(const FieldList& fields) const {
    // The check that a password is present keeps the comparison meaningful: without one, blanking
    // it would prove nothing. The field stays in the reply with an empty value.
    FieldList echoed = FieldList::FromText(fields.Text() + db_.RootFieldsText());
    EXPECT_TRUE(echoed.Has("Password"));
    echoed.Set("Password", "");
    return echoed;
  }

  // Runs after the base constructor, so the users already exist when the appointment is announced
  // to ALL.
  void SetUp() override {
    Seed(db_, "tbl_suits",
         {{"suit_key", "s1"},
          {"suit_num", "2026가합100"},
          {"suit_name", "대여금"},
          {"suit_client", "홍길동"},
          {"lawyer", "이몽룡"},
          {"nomi", "방자"},
          {"b_value", ""},
          {"control_suit", "서울중앙지방법원"}});
    Seed(db_, "tbl_suit_per",
         {{"suit_per_key", "p1"}, {"suit_key", "s1"}, {"req_per", "의뢰인"}, {"work_key", "w1"}});
    Seed(db_, "tbl_per_work", {{"work_key", "w1"}, {"work_mobile", ""}, {"work_phone", "02-111"}});
    Entry("v1", "2026-05-12", "재판기일", "변론기일", "[기] 10:00\r\n", "kim");
    // Sent as a real request so that the calendar reads a copy the server wrote itself; the other
    // entries are placed directly in tbl_view_status.
    FieldList appointment = Row(kAppointment, "sch1", "2026-05-12", "ALL");
    appointment.Set("content", PackLineList({Ko("사무실"), Ko("수임료 50%")}));
    // Row links the entry to s1. Without the link it is printed without a case caption and drops
    // out when the calendar is filtered by the case's lawyer.
    appointment.Set("suit_key", "");
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no calendar is checked
    // against incomplete data.
    ASSERT_EQ(db_.Call("addSchSche", appointment).Status(), "addSchSche");
    Entry("v3", "2026-05-06", "불변기일", "항소기간", "", "kim");
    // The next two entries must stay out of the calendar: v4 falls one day after the span, and v5
    // is on the busy Tuesday but belongs to lee.
    Entry("v4", "2026-05-20", "재판기일", "변론기일", "", "kim");
    Entry("v5", "2026-05-12", "재판기일", "선고기일", "", "lee");
  }

  void Entry(const char* key, const char* date, const char* kind, const char* subject,
             const char* content, const char* user) {
    Seed(db_, "tbl_view_status",
         {{"view_key", key},
          {"rela_key", key},
          {"view_date", date},
          {"kind", kind},
          {"subject", subject},
          {"content", content},
          {"suit_key", "s1"},
          {"write_user", user}});
  }
};

TEST_F(PrintedCalendarTest, CalendarLaysTheUsersEntriesOutAsWeeks) {
  // The percent sign separates the parts of a content, so this text starts with one to follow an
  // earlier part. Where the caption comes first, the expected value takes substr(1) to drop it.
  const std::string caption =
      "%[명] 대여금%[의] 홍길동%[전] 02-111%[변] 이몽룡%[담] 방자%[관] 서울중앙지방법원";
  const std::string hearing =
      "Kind1=Judg\r\nContent1=[기] 10:00%[사] 2026가합100" + caption + "\r\nSubject1=변론기일";
  // A content line that itself contains a percent sign is printed in quotes, as otherwise it would
  // read as two parts. The number in the names is the entry's place in the day, so this entry
  // becomes Kind1 when it stands alone.
  const std::string appointment = "Kind2=Sch\r\nContent2=사무실%\"수임료 50%\"\r\nSubject2=상담";
  const std::string empty = "PrType=Part";
  struct Flag {
    const char* name;
    const char* value;
  };
  const struct {
    const char* kind;
    const char* sch_type;
    const char* sch_text;
    // Each flag switches one caption part off. With all seven off, the entry of 2026-05-06 has
    // nothing left to print and its Content1 line is missing altogether, not empty.
    std::vector<Flag> flags;
    std::string tuesday;    // 2026-05-12
    std::string wednesday;  // 2026-05-06
  } cases[] = {
      {"",
       "",
       "",
       {},
       empty + "\r\nnCnt=2\r\n" + hearing + "\r\n" + appointment,
       empty + "\r\nnCnt=1\r\nKind1=Unch\r\nContent1=[사] 2026가합100" + caption +
           "\r\nSubject1=항소기간"},
      // The case number left out; a flag that is no boolean stays on.
      {"",
       "",
       "",
       {{"cSNu", "False"}, {"cClP", "no"}},
       empty + "\r\nnCnt=2\r\nKind1=Judg\r\nContent1=[기] 10:00" + caption +
           "\r\nSubject1=변론기일\r\n" + appointment,
       empty + "\r\nnCnt=1\r\nKind1=Unch\r\nContent1=" + caption.substr(1) +
           "\r\nSubject1=항소기간"},
      {"",
       "",
       "",
       {{"cSNu", "0"},
        {"cSNa", "false"},
        {"cCl", "0"},
        {"cClP", "FALSE"},
        {"cSL", "0"},
        {"cSN", "0"},
        {"cSC", "False"}},
       empty + "\r\nnCnt=2\r\nKind1=Judg\r\nContent1=[기] 10:00\r\nSubject1=변론기일\r\n" +
           appointment,
       empty + "\r\nnCnt=1\r\nKind1=Unch\r\nSubject1=항소기간"},
      // The case's lawyer, then one kind alone.
      {"",
       "lawyer",
       "이몽룡",
       {},
       empty + "\r\nnCnt=1\r\n" + hearing,
       empty + "\r\nnCnt=1\r\nKind1=Unch\r\nContent1=[사] 2026가합100" + caption +
           "\r\nSubject1=항소기간"},
      {"", "nomi", "향단", {}, empty, empty},
      {"약속일정%",
       "",
       "",
       {},
       empty + "\r\nnCnt=1\r\n" + "Kind1=Sch\r\nContent1=사무실%\"수임료 50%\"\r\nSubject1=상담",
       empty},
  };
  for (const auto& c : cases) {
    FieldList fields;
    fields.Set("kind", Ko(c.kind));
    fields.Set("view_date1", "2026-05-06");  // a Wednesday
    fields.Set("view_date2", "2026-05-19");  // the Tuesday thirteen days later
    fields.Set("sch_type", c.sch_type);
    fields.Set("sch_text", Ko(c.sch_text));
    fields.Set("write_user", "kim");
    fields.Set("SunView", "True");
    for (const Flag& flag : c.flags) fields.Set(flag.name, flag.value);
    const std::string label = fields.Text();
    const DbReply reply = db_.Call("PrCalendar", fields);
    // On success the calendar answers "getDbData" and not the name of its own request.
    ASSERT_EQ(reply.Status(), "getDbData") << label << reply.failure;
    EXPECT_EQ(reply.ReplyText(), Echo(fields)) << label;

    const MemoryTable table = ReadMemoryTableStream(reply.file);
    std::vector<std::string> names;
    for (const MemoryField& field : table.Fields()) names.push_back(field.name);
    EXPECT_EQ(names, (std::vector<std::string>{"d1", "d2", "d3", "d4", "d5", "d6", "d7", "Sun",
                                               "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}))
        << label;
    // Weeks start on Sunday, so 6 to 19 May touches three of them, beginning on the 3rd, 10th and
    // 17th. Filters that match no entry still leave all three rows.
    ASSERT_EQ(table.RowCount(), 3u) << label;
    // The first day of the span is labelled with its month, later ones with the day alone. The
    // third Wednesday, the 20th, lies outside the span and has no label.
    EXPECT_EQ(ColumnTexts(table, "d4"), (std::vector<std::string>{"5/6", "13", ""})) << label;
    EXPECT_EQ(ColumnTexts(table, "d1"), (std::vector<std::string>{"", "10", "17"})) << label;
    EXPECT_EQ(ColumnTexts(table, "Tue"), (std::vector<std::string>{empty, c.tuesday, empty}))
        << label;
    EXPECT_EQ(ColumnTexts(table, "Wed"), (std::vector<std::string>{c.wednesday, empty, empty}))
        << label;
    // Every other day, inside the span or not, is empty; 2026-05-20 lies
    // beyond it.
    for (const char* day : {"Sun", "Mon", "Thu", "Fri", "Sat"})
      EXPECT_EQ(ColumnTexts(table, day), std::vector<std::string>(3, empty)) << label << day;
  }
}

// SunView is a boolean of the request: "True" in any letter case or a number
// other than 0; anything else, or none, leaves the weekends unlabelled.
TEST_F(PrintedCalendarTest, SunViewReadsAsARequestBoolean) {
  // A null argument leaves the field out of the request. The status is checked with EXPECT because
  // ASSERT returns without a value, which a lambda returning a list does not allow.
  const auto sundays = [&](const char* sun_view) {
    FieldList fields;
    fields.Set("view_date1", "2026-05-06");  // a Wednesday
    fields.Set("view_date2", "2026-05-19");
    fields.Set("write_user", "kim");
    if (sun_view != nullptr) fields.Set("SunView", sun_view);
    const DbReply reply = db_.Call("PrCalendar", fields);
    EXPECT_EQ(reply.Status(), "getDbData") << reply.failure;
    return ColumnTexts(ReadMemoryTableStream(reply.file), "d1");
  };
  const std::vector<std::string> labelled = {"", "10", "17"};
  ASSERT_EQ(sundays("True"), labelled);
  const std::vector<std::string> unlabelled = sundays("False");
  // Proves that the two settings differ at all; if they did not, the comparisons below would pass
  // for any reading of the flag.
  ASSERT_NE(unlabelled, labelled);
  for (const char* on : {"true", "TRUE", "1", "-1"}) EXPECT_EQ(sundays(on), labelled) << on;
  for (const char* off : {"0", "Y", "yes", ""}) EXPECT_EQ(sundays(off), unlabelled) << off;
  EXPECT_EQ(sundays(nullptr), unlabelled);
}

TEST_F(PrintedCalendarTest, CalendarWithoutTwoDatesHasNoRows) {
  // An end date that cannot be read and one that is empty are treated alike: the request succeeds
  // and gives an empty calendar.
  for (const char* last : {"someday", ""}) {
    FieldList fields;
    fields.Set("view_date1", "2026-05-06");
    fields.Set("view_date2", last);
    fields.Set("write_user", "kim");
    const DbReply reply = db_.Call("PrCalendar", fields);
    ASSERT_EQ(reply.Status(), "getDbData") << last << reply.failure;
    EXPECT_EQ(reply.ReplyText(), Echo(fields));
    const MemoryTable table = ReadMemoryTableStream(reply.file);
    // The columns are complete even without rows: seven labels and seven day cells.
    EXPECT_EQ(table.FieldCount(), 14u) << last;
    EXPECT_EQ(table.RowCount(), 0u) << last;
  }
}

}  // namespace
}  // namespace qmx::testing
