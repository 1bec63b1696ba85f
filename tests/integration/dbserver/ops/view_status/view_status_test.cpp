// View-status entries and alerts through DsQMX over TCP: the fan-out to the
// users who may see an item, the deletes, the search over one user's entries
// and the day summary.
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
#include "people_test_database.h"
#include "suit_test_rows.h"

namespace qmx::testing {
namespace {

// The current time moved by `minutes`, as alert times are written.
std::string MinutesFromNow(int minutes) {
  // The parsed time counts milliseconds, hence 60000 for a minute, and a negative count gives a
  // past time. The text ends at the minute, which lets it be compared with a stored time formatted
  // the same way.
  return FormatDateTimeText(ParseDateTimeText(NowMinuteText()) + minutes * 60000.0, false);
}

// Gives each test three users whose rights differ, plus builders for a request with one hearing
// and its alerts. The tests send such a request or write rows directly, then read the tables to
// see whose copies exist.
class ViewStatusTest : public ::testing::Test {
 protected:
  // Three users. Group g1: kim may see cases and takes alerts, lee may see
  // cases and appointments but takes no alerts, park may see appointments
  // and takes alerts.
  void SetUp() override {
    db_.AddUser("kim", "Kim", "P");
    db_.AddUser("lee", "Lee", "P");
    db_.AddUser("park", "Park", "P");
    Seed(db_, "tbl_group_user",
         {{"groupId", "g1"},
          {"userId", "kim"},
          {"chkSuit", "Y"},
          {"chkSch", "N"},
          {"chkAlert", "Y"}});
    Seed(db_, "tbl_group_user",
         {{"groupId", "g1"},
          {"userId", "lee"},
          {"chkSuit", "Y"},
          {"chkSch", "Y"},
          {"chkAlert", "N"}});
    Seed(db_, "tbl_group_user",
         {{"groupId", "g1"},
          {"userId", "park"},
          {"chkSuit", "N"},
          {"chkSch", "Y"},
          {"chkAlert", "Y"}});
  }

  // One hearing of case s1 with the visibility given; alerts are added by the caller.
  static FieldList HearingFields(std::string_view view_type, std::string_view group,
                                 std::string_view data_kind) {
    FieldList fields;
    fields.Set("DataKind", data_kind);
    fields.Set("view_type", view_type);
    fields.Set("view_group", group);
    fields.Set("write_user", "park");
    // Items are numbered from 1 up to nCnt. A test that wants a second item must raise this count
    // and set the fields that end in 2.
    fields.Set("nCnt", "1");
    fields.Set("view_key1", "v1");
    fields.Set("view_date1", "2026-03-10");
    fields.Set("kind1", Ko("재판기일"));
    fields.Set("subject1", Ko("변론기일"));
    // Sent packed as one value; the stored copy has it as separate lines again.
    fields.Set("content1", PackLineList({Ko("[기] 10:00"), Ko("[장] 제1호 법정")}));
    fields.Set("rela_key1", "j1");
    fields.Set("suit_key1", "s1");
    fields.Set("client_key1", "c1");
    return fields;
  }

  // Alert n, for the hearing v1. Its fields share their names with those of
  // item n, so alert 1 repeats the hearing's view key and later ones name it.
  static void AddAlert(FieldList& fields, int n, std::string_view start, std::string_view end) {
    // Each call overwrites the count with its own number, so alerts must be added in order from 1
    // without gaps.
    fields.Set("aCnt", std::to_string(n));
    // For alert 2 and above this sets a view_key2 and so on while nCnt stays at 1, so those fields
    // describe alerts and do not create further items.
    fields.SetEntry("view_key", n, "v1");
    fields.SetEntry("rela_key", n, "j" + std::to_string(n));
    fields.SetEntry("alram_start", n, start);
    fields.SetEntry("alram_end", n, end);
    fields.SetEntry("suit_key", n, "s1");
  }

  PeopleTestDatabase db_{"qmx_view_status"};
};

TEST_F(ViewStatusTest, FanOutReachesTheUsersOfTheVisibility) {
  // ALL reaches the three users and gives alerts even to lee, who takes none in the group. GRP
  // picks the members by the right that fits the data kind, chkSuit for Suit and chkSch for Sch,
  // and then needs chkAlert for the alert as well: for Suit that leaves kim and lee with entries
  // but only kim with an alert. A kind without a right and a group without members reach nobody.
  // USER reaches the writer alone, whatever group is given.
  const struct {
    const char* view_type;
    const char* group;
    const char* data_kind;
    const char* item_users;
    const char* alert_users;
  } cases[] = {
      {"ALL", "", "Suit", "kim,lee,park", "kim,lee,park"},
      {"GRP", "g1", "Suit", "kim,lee", "kim"},
      {"GRP", "g1", "Sch", "lee,park", "park"},
      {"GRP", "g1", "Book", "", ""},
      {"GRP", "g9", "Suit", "", ""},
      {"USER", "g1", "Suit", "park", "park"},
  };
  // Taken once ahead of the loop, because the stored times are compared with these same texts at
  // the end. The end lies ahead of now, so that the alert has not run out when the request
  // arrives.
  const std::string start = MinutesFromNow(-30);
  const std::string end = MinutesFromNow(5);
  for (const auto& c : cases) {
    const std::string label = std::string(c.view_type) + " " + c.group + " " + c.data_kind;
    // Every case uses the key v1 again, so copies of the case before would be counted with the new
    // ones.
    db_.Execute("delete from tbl_view_status");
    db_.Execute("delete from tbl_alert_status");
    FieldList fields = HearingFields(c.view_type, c.group, c.data_kind);
    AddAlert(fields, 1, start, end);
    const DbReply reply = db_.Call("addViewStatus", fields);
    ASSERT_EQ(reply.Status(), "addViewStatus") << label << reply.failure;
    EXPECT_TRUE(reply.ReplyText().Empty()) << label;
    // One copy per user, all under the item's view key.
    EXPECT_EQ(db_.One("select group_concat(write_user order by write_user) from tbl_view_status "
                      "where view_key = 'v1'"),
              c.item_users)
        << label;
    // Rows minus distinct users gives 0 only when no user holds two copies; an empty table gives 0
    // as well.
    EXPECT_EQ(db_.One("select count(*) - count(distinct write_user) from tbl_view_status"), "0")
        << label;
    EXPECT_EQ(
        db_.One("select group_concat(view_user order by view_user) from tbl_alert_status "
                "where view_key = 'v1' and rela_key = 'j1' and suit_key = 's1' and chk = 'N'"),
        c.alert_users)
        << label;
    // Alert keys must differ between users and have at least 38 characters. The last condition
    // covers the cases without alerts, where the minimum is null.
    EXPECT_EQ(db_.One("select count(distinct alert_key) = count(*) and min(length(alert_key)) = 38 "
                      "or count(*) = 0 from tbl_alert_status"),
              "1")
        << label;
  }

  // The stored copy: the content unpacked into lines.
  const SqlResult stored = db_.Query(
      "select v.view_date, v.kind, v.subject, v.content, v.rela_key, v.suit_key, v.client_key, "
      "v.chk, "
      "date_format(a.alram_start, '%Y-%m-%d %H:%i'), date_format(a.alram_end, '%Y-%m-%d %H:%i') "
      "from tbl_view_status v join tbl_alert_status a on a.view_key = v.view_key "
      "and a.view_user = v.write_user");
  // What is left comes from the last case, in which park alone has an entry and an alert, so the
  // join gives a single row.
  ASSERT_EQ(stored.rows.size(), 1u);
  const std::vector<std::optional<std::string>> expected = {
      "2026-03-10",   Ko("재판기일"),
      Ko("변론기일"), Ko("[기] 10:00\r\n[장] 제1호 법정\r\n"),
      "j1",           "s1",
      "c1",           "N",
      start,          end};
  EXPECT_EQ(stored.rows[0], expected);
}

// Alerts that cannot be stored are left out, so that the request still
// succeeds: the moments are TIMESTAMP columns, which end in January 2038.
TEST_F(ViewStatusTest, AlertsThatEndedOrHaveNoStartTimeAreNotMade) {
  FieldList fields = HearingFields("ALL", "", "Suit");
  // This one ended a minute ago. Alert 2 is the only one that passes, as it began in the past and
  // ends ahead of now.
  AddAlert(fields, 1, MinutesFromNow(-60), MinutesFromNow(-1));
  AddAlert(fields, 2, MinutesFromNow(-60), MinutesFromNow(5));
  // Alerts 3 to 6 each have one time that cannot be read: a word, an empty end, a day that
  // February does not have, and the hour 24. The other time is valid in each, so nothing else can
  // be the cause.
  AddAlert(fields, 3, "soon", MinutesFromNow(5));
  AddAlert(fields, 4, MinutesFromNow(-60), "");
  AddAlert(fields, 5, "2026-02-30 10:00", MinutesFromNow(5));
  AddAlert(fields, 6, MinutesFromNow(-60), "2027-03-10 24:00");
  // A well-formed time that has not ended, so only the range of the column keeps it out.
  AddAlert(fields, 7, "2039-03-10 09:00", "2039-03-10 09:00");
  // No view key: no delete could ever name it.
  AddAlert(fields, 8, MinutesFromNow(-60), MinutesFromNow(5));
  // Must follow AddAlert, which has just set this field to v1.
  fields.SetEntry("view_key", 8, "");
  const DbReply reply = db_.Call("addViewStatus", fields);
  ASSERT_EQ(reply.Status(), "addViewStatus") << reply.failure;
  // The hearing itself still reaches the three users although seven of its eight alerts are
  // dropped.
  EXPECT_EQ(db_.One("select count(*) from tbl_view_status where view_key = 'v1'"), "3");
  // Pairs the alert's item key with its user, so a wrongly stored alert would show up under its
  // own number.
  EXPECT_EQ(db_.One("select group_concat(concat(rela_key, ':', view_user) order by view_user) "
                    "from tbl_alert_status"),
            "j2:kim,j2:lee,j2:park");
}

// The view-status subject holds 40 characters; an item's own subject may
// hold more (a progress entry's 50), and is cut rather than failing the
// whole write.
TEST_F(ViewStatusTest, ASubjectLongerThanTheColumnIsCut) {
  // The length is counted in characters, not bytes: ten Korean letters and 31 times x make 41, and
  // exactly one x is cut. A subject of just 40 is kept whole.
  const struct {
    std::string subject;
    std::string stored;
  } cases[] = {
      {std::string(45, 's'), std::string(40, 's')},
      {Ko("가나다라마바사아자차") + std::string(31, 'x'),
       Ko("가나다라마바사아자차") + std::string(30, 'x')},
      {std::string(40, 'f'), std::string(40, 'f')},
  };
  for (const auto& c : cases) {
    db_.Execute("delete from tbl_view_status");
    FieldList fields = HearingFields("ALL", "", "Suit");
    fields.Set("subject1", c.subject);
    const DbReply reply = db_.Call("addViewStatus", fields);
    ASSERT_EQ(reply.Status(), "addViewStatus") << c.subject << reply.failure;
    // The copies of the three users fold into one value here; if they differed, the result would
    // be a list and the comparison would fail.
    EXPECT_EQ(db_.One("select group_concat(distinct subject) from tbl_view_status"), c.stored);
  }
}

TEST_F(ViewStatusTest, DelViewVSRemovesOneUsersCopyOnly) {
  // Two items for three users make six entries, so that the delete has both other users and
  // another item to leave alone.
  FieldList fields = HearingFields("ALL", "", "Suit");
  fields.Set("nCnt", "2");
  fields.Set("view_key2", "v2");
  fields.Set("view_date2", "2026-03-11");
  fields.Set("rela_key2", "j2");
  AddAlert(fields, 1, MinutesFromNow(-30), MinutesFromNow(5));
  ASSERT_EQ(db_.Call("addViewStatus", fields).Status(), "addViewStatus");
  // Makes sure the alerts exist, one for each user, since otherwise their absence later would
  // prove nothing.
  ASSERT_EQ(db_.One("select count(*) from tbl_alert_status"), "3");

  // The user's own line is no key; a key of nobody changes nothing.
  const DbReply reply = db_.CallText("delViewVS", "write_user=kim\r\nv1\r\nv9\r\n");
  ASSERT_EQ(reply.Status(), "delViewVS") << reply.failure;
  EXPECT_TRUE(reply.ReplyText().Empty());
  // Only the pair of v1 and kim is gone. The same key of lee and park stays, and so does kim's v2.
  EXPECT_EQ(db_.One("select group_concat(concat(view_key, ':', write_user) order by view_key, "
                    "write_user) from tbl_view_status"),
            "v1:lee,v1:park,v2:kim,v2:lee,v2:park");
  EXPECT_EQ(db_.One("select group_concat(view_user order by view_user) from tbl_alert_status"),
            "lee,park");
}

TEST_F(ViewStatusTest, DeletesByCaseItemAndAlertKeys) {
  // Views and alerts are matched by their own columns. s3 has no entry at all, yet its alert a3
  // goes; r2 and r3 work the same way through the item key. delAlertVS takes alert keys only, so
  // v1 in its list matches nothing and both entries stay. An empty list deletes nothing.
  const struct {
    const char* proc;
    const char* lines;
    // Kept apart from proc because delRelaVS answers with the status delSuitVS.
    const char* status;
    const char* views_left;
    const char* alerts_left;
  } cases[] = {
      {"delSuitVS", "s1\r\ns3\r\n", "delSuitVS", "v2", "a2"},
      {"delRelaVS", "r2\r\nr3\r\n", "delSuitVS", "v1", "a1"},
      {"delAlertVS", "a1\r\na2\r\nv1\r\n", "delAlertVS", "v1,v2", "a3"},
      {"delSuitVS", "", "delSuitVS", "v1,v2", "a1,a2,a3"},
  };
  for (const auto& c : cases) {
    // Each case starts from the same two entries and three alerts, so the results do not depend on
    // the order of the cases.
    db_.Execute("delete from tbl_view_status");
    db_.Execute("delete from tbl_alert_status");
    db_.Execute(
        "insert into tbl_view_status (view_key, rela_key, suit_key, write_user) values "
        "('v1', 'r1', 's1', 'kim'), ('v2', 'r2', 's2', 'kim')");
    db_.Execute(
        "insert into tbl_alert_status (alert_key, view_key, rela_key, suit_key, view_user) values "
        "('a1', 'v1', 'r1', 's1', 'kim'), ('a2', 'v2', 'r2', 's2', 'kim'), "
        "('a3', 'v3', 'r3', 's3', 'kim')");
    const std::string label = std::string(c.proc) + " " + c.lines;
    const DbReply reply = db_.CallText(c.proc, c.lines);
    ASSERT_EQ(reply.Status(), c.status) << label << reply.failure;
    EXPECT_TRUE(reply.ReplyText().Empty()) << label;
    EXPECT_EQ(db_.One("select group_concat(view_key order by view_key) from tbl_view_status"),
              c.views_left)
        << label;
    EXPECT_EQ(db_.One("select group_concat(alert_key order by alert_key) from tbl_alert_status"),
              c.alerts_left)
        << label;
  }
}

// Entries of kim (and one of lee) over three cases: s1 with two client
// parties in order and an opposing party before them, s2 without parties,
// s3 with two client parties that have no position, s4 with an opposing
// party only.
class ViewStatusReadTest : public ViewStatusTest {
 protected:
  void SetUp() override {
    // The override replaces the base setup, so it has to be called by hand to get the users and
    // their rights.
    ViewStatusTest::SetUp();
    // The court of s1 stands in control_suit with an empty b_value, and that of s2 in b_value
    // alone; the day summary has to show a court for both. The lawyer of s2 has the name of s1's
    // lawyer plus one letter, which tells a whole match from a partial one.
    Seed(db_, "tbl_suits",
         {{"suit_key", "s1"},
          {"suit_num", "2026가합100"},
          {"suit_name", "대여금"},
          {"suit_client", "홍길동"},
          {"lawyer", "이몽룡"},
          {"nomi", "방자"},
          {"b_value", ""},
          {"control_suit", "서울중앙지방법원"}});
    Seed(db_, "tbl_suits",
         {{"suit_key", "s2"},
          {"suit_num", "2026가단200"},
          {"lawyer", "이몽룡이"},
          {"nomi", "향단"},
          {"b_value", "수원지방법원"}});
    Seed(db_, "tbl_suits", {{"suit_key", "s3"}, {"suit_num", "2026나300"}});
    Seed(db_, "tbl_suits", {{"suit_key", "s4"}, {"suit_num", "2026다400"}});
    // Added in the wrong order on purpose of the test: p2 has the lower position among the client
    // parties and must win over p1, while the opposing p3 has the lowest of the three and must
    // still be passed over.
    Party("p1", "s1", "의뢰인", "2", "w2");
    Party("p2", "s1", "의뢰인", "1", "w1");
    Party("p3", "s1", "상대방", "0", "w3");
    Party("p4", "s3", "의뢰인", "", "w1");
    Party("p5", "s3", "의뢰인", "", "w2");
    Party("p6", "s4", "상대방", "1", "w3");
    // The contact expected for s1: its mobile number is empty, and the phone number 02-111 is what
    // the day summary shows.
    Seed(db_, "tbl_per_work", {{"work_key", "w1"}, {"work_mobile", ""}, {"work_phone", "02-111"}});
    Seed(db_, "tbl_per_work",
         {{"work_key", "w2"}, {"work_mobile", "010-222"}, {"work_phone", "02-222"}});
    Seed(db_, "tbl_per_work", {{"work_key", "w3"}, {"work_mobile", "010-333"}});
  }

  void Party(const char* key, const char* suit, const char* side, const char* position,
             const char* work) {
    Seed(db_, "tbl_suit_per",
         {{"suit_per_key", key}, {"suit_key", suit}, {"req_per", side}, {"work_key", work}});
    // An empty position leaves input_od as the insert made it, which is how the parties of s3 come
    // to have none. A given one must be a number, as stoi throws on other text.
    if (*position != '\0') {
      const SqlParam params[] = {SqlParam::Integer(std::stoi(position)), SqlParam::Text(key)};
      db_.Execute("update tbl_suit_per set input_od = ? where suit_per_key = ?", params);
    }
  }

  // Writes one entry straight into the table, past the fan-out, so a test decides alone who owns
  // it. An empty suit key makes an entry without a case.
  void Entry(const char* key, const char* date, const char* kind, const char* subject,
             const char* content, const char* suit, const char* user = "kim") {
    Seed(db_, "tbl_view_status",
         {{"view_key", key},
          {"view_date", date},
          {"kind", kind},
          {"subject", subject},
          {"content", content},
          {"suit_key", suit},
          {"write_user", user}});
  }
};

TEST_F(ViewStatusReadTest, FindViewStatusSearchesTheUsersEntries) {
  Entry("v1", "2026-03-10", "재판기일", "변론기일", "[기] 10:00\r\n", "s1");
  Entry("v2", "2026-03-12", "불변기일", "항소기간 50%", "[기] 만료\r\n", "s2");
  Entry("v3", "2026-03-11", "사건진행", "준비서면 제출", "기일 전 제출\r\n", "s1");
  Entry("v4", "2026-03-09", "약속일정", "상담", "사무실\r\n", "");
  Entry("v5", "2026-03-10", "재판기일", "변론기일", "[기] 11:00\r\n", "s1", "lee");

  struct TextSearch {
    const char* type;
    const char* text;
  };
  // Replies list the latest date first. Empty pieces between percent marks in the kinds are
  // skipped, and the dates include both ends but filter only as a pair. AA looks in the subject
  // and AB in the content, and two texts must both fit. AC and AD compare the case's lawyer and
  // nomi: the full name finds s1 but not the longer name in s2, and a part of it finds nothing.
  // One unknown type turns the whole search into an error, even beside a valid one.
  const struct {
    const char* kind;
    const char* from;
    const char* to;
    std::vector<TextSearch> texts;
    const char* status;
    std::vector<std::string> keys;  // in the order of the reply
  } cases[] = {
      {"", "", "", {}, "findViewStatus", {"v2", "v3", "v1", "v4"}},
      {"재판기일%%불변기일%", "", "", {}, "findViewStatus", {"v2", "v1"}},
      {"", "2026-03-10", "2026-03-11", {}, "findViewStatus", {"v3", "v1"}},
      {"", "2026-03-10", "", {}, "findViewStatus", {"v2", "v3", "v1", "v4"}},
      {"", "", "", {{"AA", "50%"}}, "findViewStatus", {"v2"}},
      {"", "", "", {{"AA", "0%"}, {"AB", "만료"}}, "findViewStatus", {"v2"}},
      {"", "", "", {{"AB", "[기]"}}, "findViewStatus", {"v2", "v1"}},
      {"", "", "", {{"AC", "이몽룡"}}, "findViewStatus", {"v3", "v1"}},
      {"", "", "", {{"AC", "이몽"}}, "findViewStatus", {}},
      {"", "", "", {{"AD", "향단"}}, "findViewStatus", {"v2"}},
      {"", "", "", {{"AD", "향단"}, {"ZZ", "x"}}, "Error", {}},
  };
  for (const auto& c : cases) {
    FieldList fields;
    fields.Set("kind", Ko(c.kind));
    fields.Set("view_date1", c.from);
    fields.Set("view_date2", c.to);
    fields.Set("schCnt", std::to_string(c.texts.size()));
    for (size_t i = 0; i < c.texts.size(); ++i) {
      // The search pairs are numbered from 1, as schCnt counts them, while the index starts at 0.
      fields.SetEntry("sch_type", static_cast<int>(i) + 1, c.texts[i].type);
      fields.SetEntry("sch_text", static_cast<int>(i) + 1, Ko(c.texts[i].text));
    }
    fields.Set("write_user", "kim");
    const std::string label = fields.Text();
    const DbReply reply = db_.Call("findViewStatus", fields);
    ASSERT_EQ(reply.Status(), c.status) << label << reply.failure;
    EXPECT_TRUE(reply.ReplyText().Empty()) << label;
    // The status is a plain char pointer, so it is wrapped to compare the text and not the
    // address.
    if (std::string_view(c.status) == "Error") {
      EXPECT_TRUE(reply.file.empty()) << label;
      // An error brings no table, so there is nothing to read and the next case follows.
      continue;
    }
    EXPECT_EQ(ColumnTexts(ReadMemoryTableStream(reply.file), "view_key"), c.keys) << label;
  }
}

TEST_F(ViewStatusReadTest, EntriesCarryTheContactOfTheFirstClientParty) {
  // The dates fall from v1 to v4, so latest first gives the entries in the order of their keys.
  Entry("v1", "2026-03-14", "재판기일", "변론기일", "", "s1");
  Entry("v2", "2026-03-13", "재판기일", "변론기일", "", "s2");
  Entry("v3", "2026-03-12", "재판기일", "변론기일", "", "s3");
  Entry("v4", "2026-03-11", "재판기일", "변론기일", "", "s4");
  FieldList fields;
  fields.Set("write_user", "kim");
  const DbReply reply = db_.Call("findViewStatus", fields);
  ASSERT_EQ(reply.Status(), "findViewStatus") << reply.failure;
  const MemoryTable table = ReadMemoryTableStream(reply.file);
  // s1: its lowest client position alone; s2: no party, still listed; s3:
  // each client party without a position, in no particular order; s4:
  // parties but no client party, still listed, without a contact.
  EXPECT_EQ(ColumnTexts(table, "view_key"),
            (std::vector<std::string>{"v1", "v2", "v3", "v3", "v4"}));
  std::vector<std::string> phones = ColumnTexts(table, "work_phone");
  // Has to stop the test on a wrong count, because the sort below reaches to the fourth element.
  ASSERT_EQ(phones.size(), 5u);
  // Sorts only places 2 and 3, the two rows of s3, whose order is open; the other places are
  // checked as they came.
  std::sort(phones.begin() + 2, phones.begin() + 4);
  EXPECT_EQ(phones, (std::vector<std::string>{"02-111", "", "02-111", "02-222", ""}));
  EXPECT_EQ(ColumnTexts(table, "suit_num"),
            (std::vector<std::string>{"2026가합100", "2026가단200", "2026나300", "2026나300",
                                      "2026다400"}));
  // This column gives control_suit as stored: s2 stays empty here although it has a court in
  // b_value.
  EXPECT_EQ(ColumnTexts(table, "control_suit"),
            (std::vector<std::string>{"서울중앙지방법원", "", "", "", ""}));
}

TEST_F(ViewStatusReadTest, DaySummaryCountsEntriesPerDayAndKind) {
  // Within the first span v6 lies a day too late and v7 belongs to lee, so both must be missing.
  // v2 and v4 have no content and v5 has no case, which tests the lines that are left out.
  Entry("v1", "2026-03-10", "재판기일", "변론기일", "[기] 10:00\r\n[장] 제1호 법정\r\n", "s1");
  Entry("v2", "2026-03-10", "재판기일", "선고기일", "", "s2");
  Entry("v3", "2026-03-12", "재판기일", "조정기일", "[기] 14:00\r\n", "s2");
  Entry("v4", "2026-03-12", "불변기일", "항소기간", "", "s1");
  Entry("v5", "2026-03-11", "약속일정", "상담", "사무실\r\n", "");
  Entry("v6", "2026-03-14", "재판기일", "변론기일", "", "s1");
  Entry("v7", "2026-03-10", "재판기일", "변론기일", "", "s1", "lee");

  // The caption of a case joins its filled parts with percent marks. s2 has no name, client or
  // phone, so those parts are dropped together with their labels. The phone in s1 is that of its
  // first client party.
  const std::string s1_caption =
      Ko("[사] 2026가합100%[명] 대여금%[의] 홍길동%[전] 02-111%[변] 이몽룡%[담] 방자%[관] "
         "서울중앙지방법원");
  const std::string s2_caption = Ko("[사] 2026가단200%[변] 이몽룡이%[담] 향단%[관] 수원지방법원");
  // The number before the underscore is the distance in days from the start, and the latest day
  // comes first: from 03-10, the entries of 03-12 get 2. Subjects are numbered anew for each day
  // and kind. Content loses its last line break and has its lines joined by percent marks, and an
  // empty content or a missing case gives no line. AA, AB and AC narrow the reply to one kind
  // each. A bound that is empty or no date gives an empty reply, not an error.
  const struct {
    const char* from;
    const char* to;
    const char* kind;
    std::vector<std::string> lines;
  } cases[] = {
      {"2026-03-10",
       "2026-03-13",
       "",
       {
           "2_JudgCnt=1",
           "2_JudgSubject1=" + Ko("조정기일"),
           "2_JudgContent1=" + Ko("[기] 14:00"),
           "2_JudgRelaContent1=" + s2_caption,
           "2_UnchCnt=1",
           "2_UnchSubject1=" + Ko("항소기간"),
           "2_UnchRelaContent1=" + s1_caption,
           "1_ScheCnt=1",
           "1_ScheSubject1=" + Ko("상담"),
           "1_ScheContent1=" + Ko("사무실"),
           "0_JudgCnt=2",
           "0_JudgSubject1=" + Ko("변론기일"),
           "0_JudgContent1=" + Ko("[기] 10:00%[장] 제1호 법정"),
           "0_JudgRelaContent1=" + s1_caption,
           "0_JudgSubject2=" + Ko("선고기일"),
           "0_JudgRelaContent2=" + s2_caption,
       }},
      {"2026-03-10",
       "2026-03-13",
       "AA",
       {"2_UnchCnt=1", "2_UnchSubject1=" + Ko("항소기간"), "2_UnchRelaContent1=" + s1_caption}},
      {"2026-03-11",
       "2026-03-11",
       "AC",
       {"0_ScheCnt=1", "0_ScheSubject1=" + Ko("상담"), "0_ScheContent1=" + Ko("사무실")}},
      {"2026-03-11", "2026-03-13", "AE", {}},
      // The bounds compare as text: a start with a time of day leaves out
      // the entries of its own date, and days count whole.
      {"2026-03-10 09:00",
       "2026-03-14",
       "AB",
       {"3_JudgCnt=1", "3_JudgSubject1=" + Ko("변론기일"), "3_JudgRelaContent1=" + s1_caption,
        "1_JudgCnt=1", "1_JudgSubject1=" + Ko("조정기일"), "1_JudgContent1=" + Ko("[기] 14:00"),
        "1_JudgRelaContent1=" + s2_caption}},
      {"2026-03-10", "someday", "", {}},
      {"", "2026-03-13", "", {}},
  };
  for (const auto& c : cases) {
    FieldList fields;
    fields.Set("StDate", c.from);
    fields.Set("EdDate", c.to);
    fields.Set("kind", c.kind);
    fields.Set("write_user", "kim");
    const std::string label = fields.Text();
    const DbReply reply = db_.Call("getBetweenDateVS", fields);
    ASSERT_EQ(reply.Status(), "getBetweenDateVS") << label << reply.failure;
    // Compares the whole list, so the order of the lines counts and no extra line may appear.
    EXPECT_EQ(reply.ReplyText().Lines(), c.lines) << label;
    // The summary travels in the reply text alone, without a result file.
    EXPECT_TRUE(reply.file.empty()) << label;
  }
}

}  // namespace
}  // namespace qmx::testing
