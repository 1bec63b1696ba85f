// Hearings, deadlines and progress entries through DsQMX over TCP: the rows,
// their announcement to the users (view status and alerts), the case's
// summaries, and a due hearing alert as the message server asks for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/day_number.h"
#include "common/field_list.h"
#include "common/packed_lines.h"
#include "proceedings_fixture.h"

namespace qmx::testing {
namespace {

using Texts = std::vector<std::string>;

const Texts kEveryone = {"kim", "lee", "park"};

class ProceedingItemsTest : public ProceedingsFixture {
 protected:
  ProceedingItemsTest() : ProceedingsFixture("qmx_proceedings") {}
};

TEST_F(ProceedingItemsTest, AddedHearingsAreAnnouncedToEveryUserWithTheirAlert) {
  const struct {
    const char* key;
    std::string date;
    const char* time;
    std::string alert;  // the same moment for every user; "" for none
  } cases[] = {
      {"j1", Day(5), "10:00", Day(5) + " 09:00"},
      {"j2", Day(3), "15:35", Day(3) + " 13:35"},
      {"j3", Day(4), "01:30", Day(3) + " 23:30"},
      {"j4", "미정", "10:00", ""},   // no date: the entry without an alert
      {"j5", Day(-2), "15:00", ""},  // its alert has passed
  };
  for (const auto& c : cases) {
    const DbReply reply = db_.Call("addJudg", Hearing(c.key, Ko(c.date), c.time));
    ASSERT_EQ(reply.Status(), "addJudg") << c.key << reply.failure;
    EXPECT_TRUE(reply.ReplyText().Empty()) << c.key;

    EXPECT_EQ(ViewUsers(c.key), kEveryone) << c.key;
    // One item: every copy under one view key, for the case, dated as the hearing.
    EXPECT_EQ(Column("select concat(count(distinct view_key), ' ', min(view_date), ' ', "
                     "min(suit_key), ' ', min(kind), ' ', min(subject)) from tbl_view_status "
                     "where rela_key = ?",
                     c.key),
              Texts{"1 " + c.date + " s1 재판기일 변론기일"})
        << c.key;
    EXPECT_EQ(One("select min(content) from tbl_view_status where rela_key = ?", c.key),
              "[기] " + c.date + "\r\n[시] " + c.time + "\r\n[장] 제451호 법정\r\n")
        << c.key;
    EXPECT_EQ(Alerts(c.key), c.alert.empty() ? Texts{} : AlertsAt(kEveryone, c.alert)) << c.key;
    // The alerts belong to the item they announce.
    EXPECT_EQ(One("select count(*) from tbl_alert_status a where rela_key = ? and not exists "
                  "(select 1 from tbl_view_status v where v.view_key = a.view_key)",
                  c.key),
              "0")
        << c.key;
  }

  EXPECT_EQ(Column("select concat_ws('|', suit_key, judg_date, judg_time, judg_kind, judg_place, "
                   "judg_result, judg_content, write_date, edit_date) from tbl_judg_fixed "
                   "where judg_key = ?",
                   "j2"),
            Texts{"s1|" + Day(3) + "|15:35|변론기일|제451호 법정|속행|증인신문|" + Day(0) + "|" +
                  Day(0)});
  // The earliest hearing still ahead; the past one and the undated one do not count.
  EXPECT_EQ(Summary("judg_date"), Day(3));
}

TEST_F(ProceedingItemsTest, EditedHearingReplacesItsAnnouncement) {
  ASSERT_EQ(db_.Call("addJudg", Hearing("j1", Day(3), "10:00")).Status(), "addJudg");
  ASSERT_EQ(db_.Call("addJudg", Hearing("j2", Day(6), "10:00")).Status(), "addJudg");
  ASSERT_EQ(ViewUsers("j1"), kEveryone);

  // Moved later and made visible to the group: the group's members only,
  // the alert for kim alone (lee takes none).
  FieldList edited = Hearing("j1", Day(8), "14:07", "GRP");
  edited.Set("judg_kind", Ko("선고기일"));
  const DbReply reply = db_.Call("editJudg", edited);
  ASSERT_EQ(reply.Status(), "editJudg") << reply.failure;

  EXPECT_EQ(ViewUsers("j1"), (Texts{"kim", "lee"}));
  EXPECT_EQ(One("select concat(count(distinct view_key), ' ', min(view_date), ' ', min(subject)) "
                "from tbl_view_status where rela_key = ?",
                "j1"),
            "1 " + Day(8) + " 선고기일");
  EXPECT_EQ(Alerts("j1"), AlertsAt({"kim"}, Day(8) + " 12:05"));
  EXPECT_EQ(One("select concat_ws('|', judg_date, judg_time, judg_kind, edit_date) "
                "from tbl_judg_fixed where judg_key = ?",
                "j1"),
            Day(8) + "|14:07|선고기일|" + Day(0));
  // The other hearing's announcement is untouched; the next hearing is now j2.
  EXPECT_EQ(ViewUsers("j2"), kEveryone);
  EXPECT_EQ(Alerts("j2").size(), 3u);
  EXPECT_EQ(Summary("judg_date"), Day(6));
}

TEST_F(ProceedingItemsTest, DeadlinesAlertTwiceAndTheSummaryShowsTheLatestAhead) {
  ASSERT_EQ(db_.Call("addUnch", Deadline("u1", Day(10), "GRP")).Status(), "addUnch");
  ASSERT_EQ(db_.Call("addUnch", Deadline("u2", Day(20), "GRP")).Status(), "addUnch");
  EXPECT_EQ(Summary("unch_date"), Day(20));

  EXPECT_EQ(ViewUsers("u1"), (Texts{"kim", "lee"}));
  EXPECT_EQ(One("select concat(min(kind), ' ', min(subject), ' ', min(view_date)) "
                "from tbl_view_status where rela_key = ?",
                "u1"),
            "불변기일 항소기간 " + Day(10));
  EXPECT_EQ(One("select min(content) from tbl_view_status where rela_key = ?", "u1"),
            "[기] " + Day(10) + "\r\n[송] " + Day(0) + "\r\n");
  Texts both = AlertsAt({"kim"}, Day(10) + " 10:00");
  both.push_back(AlertsAt({"kim"}, Day(10) + " 16:00")[0]);
  EXPECT_EQ(Alerts("u1"), both);

  // The later deadline moved before the other: the summary follows, and
  // its announcement is replaced.
  const DbReply edited = db_.Call("editUnch", Deadline("u2", Day(1), "USER"));
  ASSERT_EQ(edited.Status(), "editUnch") << edited.failure;
  EXPECT_EQ(Summary("unch_date"), Day(10));
  EXPECT_EQ(ViewUsers("u2"), Texts{"kim"});
  EXPECT_EQ(Alerts("u2").size(), 2u);
  EXPECT_EQ(One("select concat_ws('|', unch_date, base_date, unch_kind, unch_content, "
                "write_date, edit_date) from tbl_unch_fixed where unch_key = ?",
                "u2"),
            Day(1) + "|" + Day(0) + "|항소기간|판결 송달|" + Day(0) + "|" + Day(0));
}

TEST_F(ProceedingItemsTest, ProgressEntryWithReminderAlertsOnTheDayAndTheDaysBefore) {
  FieldList entry = ProgressEntry("m1", Day(2), "준비서면 제출");
  entry.Set("content", PackLineList({Ko("원고 준비서면"), Ko("증거 첨부")}));
  entry.Set("outcome", Ko("제출 완료"));
  entry.Set("alram", "True");
  entry.Set("alram_date", Day(7));
  entry.Set("alram_kind", Ko("2일전"));
  entry.Set("alram_start", "09:00");
  entry.Set("alram_end", "18:00");
  entry.Set("msg", "yes");  // not a boolean text: false
  entry.Set("msg_text", PackLineList({"a", "b"}));
  entry.Set("msg_result", "1");
  const DbReply reply = db_.Call("addMoti", entry);
  ASSERT_EQ(reply.Status(), "addMoti") << reply.failure;

  EXPECT_EQ(ViewUsers("m1"), kEveryone);
  EXPECT_EQ(One("select concat(min(kind), ' ', min(subject), ' ', min(view_date), ' ', "
                "min(content)) from tbl_view_status where rela_key = ?",
                "m1"),
            "사건진행 준비서면 제출 " + Day(2) + " 원고 준비서면\r\n증거 첨부\r\n");
  Texts reminders;
  for (const std::string& user : kEveryone) {
    for (int day : {5, 6, 7})
      reminders.push_back(user + " " + Day(day) + " 09:00-" + Day(day) + " 18:00");
  }
  EXPECT_EQ(Alerts("m1"), reminders);
  EXPECT_EQ(One("select concat_ws('|', content, outcome, alram, alram_kind, msg, msg_text, "
                "msg_result, write_date) from tbl_motion_suit where moti_key = ?",
                "m1"),
            "원고 준비서면\r\n증거 첨부\r\n|제출 완료|Y|2일전|N|a\r\nb\r\n|Y|" + Day(0));
  EXPECT_EQ(Summary("moti_date") + " " + Summary("moti_subject"), Day(2) + " 준비서면 제출");

  // An older entry leaves the summary alone; a change of the latest one
  // without its reminder drops the alerts and keeps one copy per user. The
  // texts of a change are stored as the client sends them back.
  ASSERT_EQ(db_.Call("addMoti", ProgressEntry("m0", Day(-30), "소장 접수")).Status(), "addMoti");
  EXPECT_EQ(Summary("moti_subject"), "준비서면 제출");
  FieldList changed = ProgressEntry("m1", Day(3), "준비서면 보완");
  changed.Set("content", PackLineList({"x", "y"}));
  const DbReply edited = db_.Call("editMoti", changed);
  ASSERT_EQ(edited.Status(), "editMoti") << edited.failure;
  EXPECT_EQ(ViewUsers("m1"), kEveryone);
  EXPECT_TRUE(Alerts("m1").empty());
  EXPECT_EQ(One("select concat_ws('|', moti_date, content, alram, outcome, write_date) "
                "from tbl_motion_suit where moti_key = ?",
                "m1"),
            Day(3) + "|x\x04y|N||" + Day(0));
  EXPECT_EQ(Summary("moti_date") + " " + Summary("moti_subject"), Day(3) + " 준비서면 보완");
}

// A reminder makes one alert a day for every user; a count of days beyond
// what a request may make is refused before the entry is written.
TEST_F(ProceedingItemsTest, ReminderOfTenThousandDaysAheadIsRefused) {
  FieldList entry = ProgressEntry("m1", Day(0), "기일 지정");
  entry.Set("alram", "-1");
  entry.Set("alram_date", Day(2));
  entry.Set("alram_start", "09:00");
  entry.Set("alram_end", "23:59");
  entry.Set("alram_kind", Ko("10000일전"));
  EXPECT_EQ(db_.Call("addMoti", entry).Status(), "Error");
  EXPECT_EQ(One("select count(*) from tbl_motion_suit where suit_key = ?", "s1"), "0");
  EXPECT_TRUE(ViewUsers("m1").empty());

  // One day less is taken; of its alerts only those still ahead are made.
  entry.Set("alram_kind", Ko("9999일전"));
  ASSERT_EQ(db_.Call("addMoti", entry).Status(), "addMoti");
  EXPECT_EQ(One("select count(*) from tbl_alert_status where rela_key = 'm1' and alram_start >= ?",
                Day(1)),
            "6");
  EXPECT_EQ(
      One("select count(*) from tbl_alert_status where rela_key = ? and alram_end < now()", "m1"),
      "0");
}

// Reminder times are typed by the user; one that is no time of day makes no
// alert, and the entry is written and announced all the same.
TEST_F(ProceedingItemsTest, ReminderWithoutReadableTimesMakesNoAlert) {
  const struct {
    const char* start;
    const char* end;
  } cases[] = {{"09:00", "6pm"}, {"9am", "18:00"}, {"09:00", "24:00"}};
  int n = 0;
  for (const auto& c : cases) {
    const std::string key = "m" + std::to_string(++n);
    FieldList entry = ProgressEntry(key, Day(0), "기일 지정");
    entry.Set("alram", "True");
    entry.Set("alram_date", Day(3));
    entry.Set("alram_kind", Ko("1일전"));
    entry.Set("alram_start", c.start);
    entry.Set("alram_end", c.end);
    const DbReply reply = db_.Call("addMoti", entry);
    EXPECT_EQ(reply.Status(), "addMoti") << c.start << "-" << c.end << reply.failure;
    EXPECT_EQ(ViewUsers(key), kEveryone) << c.start << "-" << c.end;
    EXPECT_TRUE(Alerts(key).empty()) << c.start << "-" << c.end;
  }
}

TEST_F(ProceedingItemsTest, DeletesRemoveTheRowsTheirAnnouncementsAndRefreshTheSummary) {
  ASSERT_EQ(db_.Call("addJudg", Hearing("j1", Day(4), "11:00")).Status(), "addJudg");
  ASSERT_EQ(db_.Call("addJudg", Hearing("j0", Day(-4), "11:00")).Status(), "addJudg");
  ASSERT_EQ(db_.Call("addUnch", Deadline("u1", Day(9))).Status(), "addUnch");
  ASSERT_EQ(db_.Call("addMoti", ProgressEntry("m1", Day(-9), "소장 접수")).Status(), "addMoti");
  ASSERT_EQ(db_.Call("addMoti", ProgressEntry("m2", Day(-1), "답변서 접수")).Status(), "addMoti");

  const struct {
    const char* proc;
    const char* key;
    const char* table;
    const char* key_column;
    const char* summary;
    std::string summary_after;
  } cases[] = {
      // The only hearing ahead: nothing is ahead any more.
      {"delJudg", "j1", "tbl_judg_fixed", "judg_key", "judg_date", ""},
      {"delUnch", "u1", "tbl_unch_fixed", "unch_key", "unch_date", ""},
      // The latest entry: the one before it takes over.
      {"delMoti", "m2", "tbl_motion_suit", "moti_key", "moti_subject", "소장 접수"},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(ViewUsers(c.key).empty()) << c.key;
    // The case line names the case; the other lines are keys.
    const DbReply reply = db_.CallText(c.proc, std::string(c.key) + "\r\nsuit_key=s1\r\nnone\r\n");
    ASSERT_EQ(reply.Status(), c.proc) << reply.failure;
    EXPECT_EQ(One("select count(*) from " + QuoteIdentifier(c.table) + " where " +
                      QuoteIdentifier(c.key_column) + " = ?",
                  c.key),
              "0")
        << c.proc;
    EXPECT_TRUE(ViewUsers(c.key).empty()) << c.proc;
    EXPECT_TRUE(Alerts(c.key).empty()) << c.proc;
    EXPECT_EQ(Summary(c.summary), c.summary_after) << c.proc;
  }
  // What was not named stays.
  EXPECT_EQ(ViewUsers("j0"), kEveryone);
  EXPECT_EQ(ViewUsers("m1"), kEveryone);
  EXPECT_EQ(Summary("moti_date"), Day(-9));
}

TEST_F(ProceedingItemsTest, HearingSummaryRefreshTouchesOnlyCasesWithAHearingAhead) {
  const struct {
    const char* suit_key;
    std::vector<std::string> hearings;
    const char* stale;
    std::string refreshed;
  } cases[] = {
      {"r1", {Day(-3), Day(9), Day(2)}, "2000-01-01", Day(2)},
      {"r2", {Day(0)}, "2000-01-01", Day(0)},
      {"r3", {Day(-1)}, "2000-01-01", "2000-01-01"},  // its last hearing passed: kept
      {"r4", {}, "x", "x"},
  };
  int n = 0;
  for (const auto& c : cases) {
    Seed(db_, "tbl_suits", {{"suit_key", c.suit_key}, {"judg_date", c.stale}});
    for (const std::string& date : c.hearings) {
      const std::string key = "h" + std::to_string(++n);
      Seed(db_, "tbl_judg_fixed",
           {{"suit_key", c.suit_key}, {"judg_key", key}, {"judg_date", date}});
    }
  }
  const DbReply reply = db_.Call("JudgDataChange");
  ASSERT_EQ(reply.Status(), "JudgDataChange") << reply.failure;
  EXPECT_TRUE(reply.ReplyText().Empty());
  for (const auto& c : cases)
    EXPECT_EQ(Summary("judg_date", c.suit_key), c.refreshed) << c.suit_key;
}

TEST_F(ProceedingItemsTest, NewHearingsAlertIsDueAtItsTime) {
  // Owner only: kim alone is reminded.
  ASSERT_EQ(db_.Call("addJudg", Hearing("j1", Day(1), "14:25", "USER")).Status(), "addJudg");
  const std::string due = Day(1) + " 12:25";
  const struct {
    std::string time;
    Texts lines;
  } cases[] = {
      {Day(1) + " 12:24", {"scTime=" + Day(1) + " 12:24"}},
      {due, {"kim", "scTime=" + due}},
      {Day(1) + " 12:26", {"scTime=" + Day(1) + " 12:26"}},
  };
  for (const auto& c : cases) {
    FieldList fields;
    fields.Set("scTime", c.time);
    const DbReply reply = db_.Call("getTimeMessage", fields);
    ASSERT_EQ(reply.Status(), "getTimeMessage") << reply.failure;
    EXPECT_EQ(reply.ReplyText().Lines(), c.lines) << c.time;
  }
}

}  // namespace
}  // namespace qmx::testing
