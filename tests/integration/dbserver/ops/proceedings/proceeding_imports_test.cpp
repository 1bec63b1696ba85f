// Hearings and submitted documents found by a court case search, imported
// into a case through DsQMX over TCP: by the case's key or by its court and
// court case number, twice without doubling anything.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/field_list.h"
#include "proceedings_fixture.h"

namespace qmx::testing {
namespace {

using Texts = std::vector<std::string>;

// Sends court search results, some of them more than once, and counts what comes of them: rows
// inserted, rows updated, copies and alerts per user. HearingList and DocumentList build requests
// for a case named by its key, CourtSearch for one found by court and number. A test goes from the
// request to the counts in the reply, then to the tables, read through the fixture's helpers. The
// steps inside a test share one database, so a later step builds on the rows that earlier ones
// left.
class ProceedingImportsTest : public ProceedingsFixture {
 protected:
  ProceedingImportsTest() : ProceedingsFixture("qmx_proceeding_imports") {}

  // Three hearings of a search, the second without a date ("*"); everyone may see them.
  static FieldList HearingList(std::string_view result) {
    FieldList fields = Visibility("ALL");
    fields.Set("suit_key", "s1");
    // Written by hand, so it must agree with the array below. The undated entry is counted here
    // although it is not imported.
    fields.Set("nCnt", "3");
    const struct {
      // The text is owned because Day() returns a temporary; a const char* into it would dangle
      // once the array is built.
      std::string date;
      const char* time;
      const char* kind;
    } entries[] = {
        {Day(5), "10:00", "변론기일"}, {"*", "11:00", "조정기일"}, {Day(12), "14:07", "선고기일"}};
    int n = 0;
    for (const auto& entry : entries) {
      ++n;
      fields.SetEntry("judg_date", n, entry.date);
      fields.SetEntry("judg_time", n, entry.time);
      fields.SetEntry("judg_kind", n, Ko(entry.kind));
      fields.SetEntry("judg_place", n, Ko("제451호 법정"));
      fields.SetEntry("judg_result", n, Ko(result));
    }
    return fields;
  }

  // The argument goes into entry 3: "second" counts the documents that get imported, and entry 2
  // has "*" for its date and is passed over.
  static FieldList DocumentList(std::string_view second_content) {
    FieldList fields;
    fields.Set("suit_key", "s1");
    fields.Set("nCnt", "3");
    fields.SetEntry("file_date", 1, "2026-01-05");
    fields.SetEntry("doc_content", 1, Ko("원고 소장 제출"));
    fields.SetEntry("file_date", 2, "*");
    fields.SetEntry("doc_content", 2, Ko("날짜 없는 항목"));
    fields.SetEntry("file_date", 3, "2026-02-11");
    fields.SetEntry("doc_content", 3, Ko(second_content));
    return fields;
  }

  // The court and number of case s1, with `count` entries of each kind.
  static FieldList CourtSearch(std::string_view count, std::string_view sn_num) {
    FieldList fields = Visibility("ALL");
    // Replaces the kim set by Visibility(). Park is not in group g1, so park among the hearing's
    // users would show that the request's visibility was used instead of the case's.
    fields.Set("write_user", "park");
    fields.Set("b_value", Ko("서울중앙지방법원"));
    fields.Set("sn_year", "2026");
    fields.Set("sn_gubn", Ko("가합"));
    fields.Set("sn_num", sn_num);
    // Passed as text, so a case can send "0" or "" while entry 1 still stands in the list.
    fields.Set("nCnt", count);
    // One request carries a hearing and a document, so the same list serves addJudgSaSch and
    // addFilesSaSch.
    fields.SetEntry("judg_date", 1, Day(6));
    fields.SetEntry("judg_time", 1, "15:35");
    fields.SetEntry("judg_kind", 1, Ko("변론기일"));
    fields.SetEntry("file_date", 1, "2026-01-05");
    fields.SetEntry("doc_content", 1, Ko("답변서 제출"));
    return fields;
  }

  // The count stays text, hence comparisons with "6" and not 6. Digits need no conversion to
  // UTF-8, which One() and Column() do for other values.
  std::string Count(const SqlText& sql) { return db_.One(sql); }
};

TEST_F(ProceedingImportsTest, HearingListImportedTwiceIsInsertedOnceThenUpdated) {
  const DbReply first = db_.Call("addJudgSaList", HearingList(""));
  ASSERT_EQ(first.Status(), "addJudgSaList") << first.failure;
  EXPECT_EQ(first.ReplyText().Lines(), (Texts{"UptCnt=0", "IntCnt=2"}));
  const Texts keys =
      Column("select judg_key from tbl_judg_fixed where suit_key = ? order by judg_date", "s1");
  // Fatal, because keys[0] and keys[1] are read below. Ordered by date, they are the hearings of
  // Day(5) and Day(12).
  ASSERT_EQ(keys.size(), 2u);
  for (const std::string& key : keys) EXPECT_EQ(key.size(), 38u) << key;
  // concat_ws leaves out a NULL together with its separator, so coalesce spells out the missing
  // judg_content. The empty judg_result is not NULL and shows as nothing between two bars.
  EXPECT_EQ(Column("select concat_ws('|', judg_date, judg_time, judg_kind, judg_place, "
                   "judg_result, coalesce(judg_content, 'null'), write_date, edit_date) "
                   "from tbl_judg_fixed where suit_key = ? order by judg_date",
                   "s1"),
            (Texts{Day(5) + "|10:00|변론기일|제451호 법정||null|" + Day(0) + "|" + Day(0),
                   Day(12) + "|14:07|선고기일|제451호 법정||null|" + Day(0) + "|" + Day(0)}));
  EXPECT_EQ(ViewUsers(keys[1]), (Texts{"kim", "lee", "park"}));
  // The hearing is at 14:07; two hours earlier is 12:07, and the alert is expected at 12:05.
  EXPECT_EQ(Alerts(keys[1]), AlertsAt({"kim", "lee", "park"}, Day(12) + " 12:05"));
  EXPECT_EQ(Summary("judg_date"), Day(5));

  const DbReply second = db_.Call("addJudgSaList", HearingList("속행"));
  ASSERT_EQ(second.Status(), "addJudgSaList") << second.failure;
  // Dates, times, kinds and places are those of the first import and the result alone differs, so
  // both dated entries find their rows.
  EXPECT_EQ(second.ReplyText().Lines(), (Texts{"UptCnt=2", "IntCnt=0"}));
  EXPECT_EQ(
      Column("select judg_key from tbl_judg_fixed where suit_key = ? order by judg_date", "s1"),
      keys);
  EXPECT_EQ(
      Column("select judg_result from tbl_judg_fixed where suit_key = ? order by judg_date", "s1"),
      (Texts{"속행", "속행"}));
  // Announced afresh, not doubled: one item per hearing, one copy per user.
  EXPECT_EQ(Count("select count(*) from tbl_view_status"), "6");
  EXPECT_EQ(Count("select count(distinct view_key) from tbl_view_status"), "2");
  // Two hearings for three users make 6; alerts left over from the first import would raise the
  // count.
  EXPECT_EQ(Count("select count(*) from tbl_alert_status"), "6");
  EXPECT_EQ(ViewUsers(keys[0]), (Texts{"kim", "lee", "park"}));
}

// The cases run in order on one database. The last one expects an update because the case before
// it inserted the same document.
TEST_F(ProceedingImportsTest, CourtSearchImportsNeedEntriesAndAMatchingCase) {
  const struct {
    const char* proc;
    const char* count;
    const char* sn_num;
    Texts reply;
    const char* rows_of_s1;  // rows the import wrote
  } cases[] = {
      {"addJudgSaSch", "0", "1234", {"skip=-1"}, "0"},
      {"addJudgSaSch", "", "1234", {"skip=-1"}, "0"},
      {"addJudgSaSch", "1", "9999", {"UptCnt=0", "IntCnt=0"}, "0"},
      {"addJudgSaSch", "1", "1234", {"UptCnt=0", "IntCnt=1"}, "1"},
      {"addFilesSaSch", "0", "1234", {"skip=-1"}, "0"},
      {"addFilesSaSch", "1", "9999", {"UptCnt=0", "IntCnt=0"}, "0"},
      {"addFilesSaSch", "1", "1234", {"UptCnt=0", "IntCnt=1"}, "1"},
      {"addFilesSaSch", "1", "1234", {"UptCnt=1", "IntCnt=0"}, "1"},  // the same again
  };
  for (const auto& c : cases) {
    const std::string label = std::string(c.proc) + " " + c.count + " " + c.sn_num;
    const DbReply reply = db_.Call(c.proc, CourtSearch(c.count, c.sn_num));
    ASSERT_EQ(reply.Status(), c.proc) << label << reply.failure;
    EXPECT_EQ(reply.ReplyText().Lines(), c.reply) << label;
    // The procedure decides which table is counted. The string_view makes the comparison one of
    // texts; two const char* would be compared as addresses.
    const SqlText rows = std::string_view(c.proc) == "addJudgSaSch"
                             ? SqlText("select count(*) from tbl_judg_fixed where suit_key = 's1'")
                             : SqlText("select count(*) from tbl_files_suit where suit_key = 's1'");
    EXPECT_EQ(Count(rows), c.rows_of_s1) << label;
  }

  // The hearing is announced as the matched case is visible (its group g1),
  // not as the request says.
  const std::string key = db_.One("select judg_key from tbl_judg_fixed");
  EXPECT_EQ(ViewUsers(key), (Texts{"kim", "lee"}));
  // Lee sees the cases of g1 but takes no alerts, so kim alone is reminded, at 13:35 for the
  // hearing at 15:35.
  EXPECT_EQ(Alerts(key), AlertsAt({"kim"}, Day(6) + " 13:35"));
  EXPECT_EQ(Summary("judg_date"), Day(6));
}

TEST_F(ProceedingImportsTest, DocumentListImportedTwiceIsInsertedOnce) {
  const DbReply first = db_.Call("addFilesSaList", DocumentList("준비서면 제출"));
  ASSERT_EQ(first.Status(), "addFilesSaList") << first.failure;
  EXPECT_EQ(first.ReplyText().Lines(), (Texts{"UptCnt=0", "IntCnt=2"}));
  // The request gives the date and the content alone; date type, name, the "N" and the key of 38
  // characters come from the import.
  EXPECT_EQ(
      Column("select concat_ws('|', file_date, date_type, doc_name, doc_content, doc_exist, "
             "write_date, edit_date, length(file_key)) from tbl_files_suit "
             "where suit_key = ? order by file_date",
             "s1"),
      (Texts{
          "2026-01-05|제출일(검색)|검색 등록|원고 소장 제출|N|" + Day(0) + "|" + Day(0) + "|38",
          "2026-02-11|제출일(검색)|검색 등록|준비서면 제출|N|" + Day(0) + "|" + Day(0) + "|38"}));

  const DbReply again = db_.Call("addFilesSaList", DocumentList("준비서면 제출"));
  ASSERT_EQ(again.Status(), "addFilesSaList") << again.failure;
  EXPECT_EQ(again.ReplyText().Lines(), (Texts{"UptCnt=2", "IntCnt=0"}));
  EXPECT_EQ(Count("select count(*) from tbl_files_suit"), "2");

  // Another description on the same day is another document.
  const DbReply changed = db_.Call("addFilesSaList", DocumentList("보정서 제출"));
  ASSERT_EQ(changed.Status(), "addFilesSaList") << changed.failure;
  // The entry of 2026-01-05 is found again and updated; that of 2026-02-11 has a new content and
  // is inserted, which makes three rows.
  EXPECT_EQ(changed.ReplyText().Lines(), (Texts{"UptCnt=1", "IntCnt=1"}));
  EXPECT_EQ(Count("select count(*) from tbl_files_suit"), "3");
}

}  // namespace
}  // namespace qmx::testing
