// The document register through DsQMX over TCP: entries with the hearings,
// deadlines and progress entries they produce (written, changed and removed
// with their announcements and the case summaries), the searches over the
// register, the edit screen's view and the printed register list.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "../proceedings/proceedings_fixture.h"
#include "common/codepage.h"
#include "common/field_list.h"
#include "common/memory_table.h"
#include "common/memory_table_stream.h"
#include "dsqmx_process.h"
#include "reply_reading.h"
#include "suit_test_rows.h"

namespace qmx::testing {
namespace {

using Texts = std::vector<std::string>;

// Drives the register operations and compares their replies with the rows they leave. RegisterTest
// packs links and proceedings into a memory table with LinkUpload, sends it behind the request
// with CallWithUpload, and reads the outcome through ProceedingsFixture. RegisterSearchTest and
// RegisterPrintListTest build on it: their SetUp fills the register first, and their tests read
// the tables that come back in the reply file. The users here stand in name order because
// ViewUsers and Alerts sort their results, and lists are compared in order.
const Texts kEveryone = {"kim", "lee", "park"};

// A row of a link upload; the kind in UTF-8, the fields of the proceeding
// as the edit screen sends them (none: the row names nothing to write).
struct UploadRow {
  std::string suitrst_key;
  // For the kinds that are written, the tests give the same key here as in the judg_key, unch_key
  // or moti_key of rst_data.
  std::string rst_key;
  std::string rst_kind;
  FieldList rst_data;
};

// Builds the table that AddBooks and EditBooks take as their upload, one row per link. The cells
// are set by column number, so the order of the AddField calls and the numbers 0 to 3 below belong
// together.
std::string LinkUpload(const std::vector<UploadRow>& rows) {
  MemoryTable table;
  table.AddField("suitrst_key", FieldType::kText, 80);
  table.AddField("rst_key", FieldType::kText, 80);
  table.AddField("rst_kind", FieldType::kText, 20);
  // A memo, since the field list of a whole proceeding goes into this one cell.
  table.AddField("rst_data", FieldType::kMemo);
  for (const UploadRow& upload : rows) {
    const size_t row = table.AppendRow();
    table.SetText(row, 0, upload.suitrst_key);
    table.SetText(row, 1, upload.rst_key);
    table.SetText(row, 2, Ko(upload.rst_kind));
    // An empty field list leaves the cell unset. The l3 row of the first test uses this to send a
    // link that must not be written.
    if (!upload.rst_data.Empty()) table.SetText(row, 3, upload.rst_data.Text());
  }
  return WriteMemoryTableStream(table);
}

// The sections of a reply in UTF-8 texts: one column of every row.
Texts Rows(const MemoryTable& table, std::string_view column) {
  return ColumnTexts(table, column);
}

// Adds to the users, group g1 and case s1 of the base fixture what register requests need: an
// upload behind the request, entries with links, and proceedings that belong to cases other than
// s1.
class RegisterTest : public ProceedingsFixture {
 protected:
  RegisterTest() : ProceedingsFixture("qmx_register") {}

  // Puts the request together by hand, because an upload has to follow the request line on the
  // same connection.
  DbReply CallWithUpload(std::string_view proc, const FieldList& fields,
                         const std::string& upload) {
    // The root fields come after the operation's own and must be part of the text before the
    // request line is made from it.
    const std::string text = fields.Text() + db_.RootFieldsText();
    // The line announces the upload's size in bytes and the bytes follow directly, so both have to
    // be taken from the same string.
    return Request(db_.Installation().Port(),
                   RequestLine("DBUse", proc, text, std::to_string(upload.size())) + upload);
  }

  // An entry of case `suit_key` received on `date`; its content packed.
  static FieldList Entry(std::string_view key, std::string_view date,
                         std::string_view suit_key = "s1") {
    FieldList fields;
    fields.Set("books_key", key);
    fields.Set("books_date", date);
    fields.Set("act_date", date);
    fields.Set("kind", Ko("수령"));
    fields.Set("kind_doc", Ko("송무"));
    fields.Set("method", Ko("우편"));
    fields.Set("organ", Ko("서울중앙지방법원"));
    fields.Set("subject", Ko("변론기일통지서"));
    // \x04 parts the lines of a packed text. AddBooks stores it as it comes, while EditBooks turns
    // the same value into lines ending in \r\n.
    fields.Set("content", Ko("첫 줄") + "\x04" + Ko("둘째 줄"));
    fields.Set("suit_key", suit_key);
    return fields;
  }

  // Adds entry `key` of case `suit_key` with the links, asserting success.
  void AddEntry(std::string_view key, std::string_view suit_key,
                const std::vector<UploadRow>& links) {
    const DbReply reply =
        CallWithUpload("AddBooks", Entry(key, "2008-05-01", suit_key), LinkUpload(links));
    // A fatal assertion leaves this helper only; the test that called it goes on with its next
    // statement.
    ASSERT_EQ(reply.Status(), "AddBooks") << key << reply.failure;
  }

  // Hearing() writes s1 as the case, so the key is set again afterwards. The view type stays
  // "ALL", which announces the hearing to all three users.
  static FieldList HearingOf(std::string_view suit_key, std::string_view key,
                             const std::string& date, std::string_view time) {
    FieldList fields = Hearing(key, date, time);
    fields.Set("suit_key", suit_key);
    return fields;
  }
  // Like HearingOf: the s1 that Deadline() sets is replaced after the call.
  static FieldList DeadlineOf(std::string_view suit_key, std::string_view key,
                              const std::string& date) {
    FieldList fields = Deadline(key, date);
    fields.Set("suit_key", suit_key);
    return fields;
  }

  // The links of an entry as "suitrst_key|rst_key|rst_kind", in key order.
  Texts Links(std::string_view books_key) {
    return Column(
        "select concat_ws('|', suitrst_key, rst_key, rst_kind) from tbl_books_suitrst "
        "where books_key = ? order by suitrst_key",
        books_key);
  }

  // The alerts of all three users on one day, in the order Alerts() sorts them: by user, then by
  // time. The times must therefore be given in ascending order; "10:00" and "16:00" make six
  // texts, kim's two first.
  static Texts At(const std::string& day, std::initializer_list<const char*> times) {
    Texts alerts;
    for (const std::string& user : kEveryone) {
      for (const char* time : times)
        alerts.push_back(user + " " + day + " " + time + "-" + day + " " + time);
    }
    return alerts;
  }

  // The statements that ran on the server so far, from its own counters.
  uint64_t StatementsRun() {
    // SHOW STATUS is counted under a counter of its own, so reading these four does not change
    // their sum. They are global: statements of other connections to the server count as well.
    const SqlResult counters = db_.Query(
        "show global status where Variable_name in "
        "('Com_select', 'Com_insert', 'Com_update', 'Com_delete')");
    uint64_t sum = 0;
    // A row is the variable's name and its value, and the value arrives as text.
    for (const auto& row : counters.rows) sum += std::stoull(row[1].value_or("0"));
    return sum;
  }
};

// Four links try the ways an upload row can go: a hearing, a deadline, a row without fields, and a
// kind that has no proceeding.
TEST_F(RegisterTest, AddedEntryWritesItsLinksAndTheirProceedingsWithAlerts) {
  const DbReply reply = CallWithUpload("AddBooks", Entry("b1", "2008-05-01"),
                                       LinkUpload({
                                           {"l1", "j1", "재판기일", Hearing("j1", Day(5), "10:00")},
                                           {"l2", "u1", "불변기일", Deadline("u1", Day(10))},
                                           // No fields: neither link nor proceeding.
                                           {"l3", "j9", "재판기일", {}},
                                           // Another kind: the link alone, whatever its fields say.
                                           {"l4", "x1", "기타", Hearing("x1", Day(6), "10:00")},
                                       }));
  ASSERT_EQ(reply.Status(), "AddBooks") << reply.failure << reply.line;
  EXPECT_TRUE(reply.ReplyText().Empty());
  // The upload was read and deleted before the reply was written.
  EXPECT_TRUE(db_.Installation().TempFiles(".$$$").empty());

  // The content as it came, packed.
  EXPECT_EQ(One("select concat_ws('|', books_date, act_date, kind, kind_doc, method, organ, "
                "subject, content, suit_key, write_date, edit_date) from tbl_books "
                "where books_key = ?",
                "b1"),
            "2008-05-01|2008-05-01|수령|송무|우편|서울중앙지방법원|변론기일통지서|첫 줄\x04둘째 "
            "줄|s1|" +
                Day(0) + "|" + Day(0));
  // l3 is absent because it came without fields; l4 is kept although nothing was written for it.
  EXPECT_EQ(Links("b1"), (Texts{"l1|j1|재판기일", "l2|u1|불변기일", "l4|x1|기타"}));

  EXPECT_EQ(One("select concat_ws('|', suit_key, judg_date, judg_time, judg_kind, write_date) "
                "from tbl_judg_fixed where judg_key = ?",
                "j1"),
            "s1|" + Day(5) + "|10:00|변론기일|" + Day(0));
  EXPECT_EQ(One("select concat_ws('|', suit_key, unch_date, unch_kind) from tbl_unch_fixed "
                "where unch_key = ?",
                "u1"),
            "s1|" + Day(10) + "|항소기간");
  // j9 had no fields to write. x1 came with a complete hearing, but its kind is not that of a
  // hearing, and the kind decides.
  EXPECT_EQ(db_.One("select count(*) from tbl_judg_fixed where judg_key in ('j9', 'x1')"), "0");
  EXPECT_EQ(ViewUsers("x1"), Texts{});

  // Announced as the proceedings operations announce them.
  EXPECT_EQ(ViewUsers("j1"), kEveryone);
  // The 10:00 hearing is alerted at 09:00, as one added through addJudg would be.
  EXPECT_EQ(Alerts("j1"), At(Day(5), {"09:00"}));
  EXPECT_EQ(ViewUsers("u1"), kEveryone);
  // A deadline alerts twice on its day, so three users have six alerts.
  EXPECT_EQ(Alerts("u1"), At(Day(10), {"10:00", "16:00"}));
  EXPECT_EQ(Summary("judg_date"), Day(5));
  EXPECT_EQ(Summary("unch_date"), Day(10));
}

// The edit takes away l1 with its progress entry, changes the hearing behind l2 and adds l3. The
// links to remove are named in the fields, the ones to write come in the upload.
TEST_F(RegisterTest, EditedEntryRemovesNamedLinksAndChangesUploadedOnes) {
  FieldList entry = ProgressEntry("m1", Day(-1), "준비서면 제출");
  entry.Set("alram", "True");
  entry.Set("alram_date", Day(4));
  // Two days before as well as the day itself: with the reminder on Day(4), alerts are made for
  // Day(2), Day(3) and Day(4), all still ahead although the entry is dated yesterday.
  entry.Set("alram_kind", Ko("2일전"));
  entry.Set("alram_start", "09:00");
  entry.Set("alram_end", "18:00");
  AddEntry(
      "b1", "s1",
      {{"l1", "m1", "사건진행", entry}, {"l2", "j1", "재판기일", Hearing("j1", Day(5), "10:00")}});
  // The summary and the alerts must be there before the edit; otherwise finding them empty
  // afterwards would prove nothing.
  ASSERT_EQ(Summary("moti_subject"), "준비서면 제출");
  ASSERT_FALSE(Alerts("m1").empty());

  FieldList edit = Entry("b1", "2008-05-02");
  edit.Set("subject", Ko("기일변경통지서"));
  // Removals are numbered from 1 up to nCnt, each with its link key, its kind and the key of its
  // proceeding.
  edit.Set("nCnt", "1");
  edit.Set("suitrst_key1", "l1");
  edit.Set("rst_kind1", Ko("사건진행"));
  edit.Set("rst_key1", "m1");
  // l2 is already a link of b1 and goes through as a change; l3 is unknown so far and is added.
  const DbReply reply =
      CallWithUpload("EditBooks", edit,
                     LinkUpload({{"l2", "j1", "재판기일", Hearing("j1", Day(7), "14:00")},
                                 {"l3", "u1", "불변기일", Deadline("u1", Day(12))}}));
  ASSERT_EQ(reply.Status(), "EditBooks") << reply.failure << reply.line;
  EXPECT_TRUE(db_.Installation().TempFiles(".$$$").empty());

  // The change unpacks the content.
  EXPECT_EQ(One("select concat_ws('|', books_date, subject, content, edit_date) from tbl_books "
                "where books_key = ?",
                "b1"),
            "2008-05-02|기일변경통지서|첫 줄\r\n둘째 줄\r\n|" + Day(0));
  // l1 was named for removal, l2 was uploaded again without being doubled, and l3 is new.
  EXPECT_EQ(Links("b1"), (Texts{"l2|j1|재판기일", "l3|u1|불변기일"}));

  // The removed progress entry goes with its announcement, and the case no
  // longer shows it as its latest progress.
  EXPECT_EQ(One("select count(*) from tbl_motion_suit where moti_key = ?", "m1"), "0");
  EXPECT_EQ(ViewUsers("m1"), Texts{});
  EXPECT_EQ(Alerts("m1"), Texts{});
  // m1 was the only progress entry of s1, so there is no earlier one to take its place.
  EXPECT_EQ(Summary("moti_subject"), "");
  EXPECT_EQ(Summary("moti_date"), "");

  // The existing link went through the change: the hearing moved and was
  // announced anew, once.
  EXPECT_EQ(One("select concat_ws('|', judg_date, judg_time) from tbl_judg_fixed "
                "where judg_key = ?",
                "j1"),
            Day(7) + "|14:00");
  EXPECT_EQ(One("select count(distinct view_key) from tbl_view_status where rela_key = ?", "j1"),
            "1");
  // The hearing moved to 14:00 is alerted at 12:00 on Day(7). The list is compared whole, so an
  // alert left from Day(5) would fail here.
  EXPECT_EQ(Alerts("j1"), At(Day(7), {"12:00"}));
  EXPECT_EQ(Summary("judg_date"), Day(7));
  EXPECT_EQ(ViewUsers("u1"), kEveryone);
  EXPECT_EQ(Summary("unch_date"), Day(12));
}

// Entries e?a and e?b go, e?c stays; with ChkAll their proceedings go too and
// the case's summaries are worked out again from what is left.
TEST_F(RegisterTest, DeletedEntriesTakeTheirProceedingsOnlyWithChkAll) {
  // Each round has a case of its own, so that what d0 keeps cannot change the summaries of d1.
  const struct {
    const char* suit_key;
    // Sent as the text of a boolean: "0" for no, "True" for yes.
    const char* chk_all;
    bool removes;
  } cases[] = {{"d0", "0", false}, {"d1", "True", true}};
  for (const auto& c : cases) {
    // Prefixes the keys of the round: for d1 the first entry is d1a, its link d1la and its hearing
    // d1ja.
    const std::string s = c.suit_key;
    Seed(db_, "tbl_suits", {{"suit_key", s}, {"write_user", "kim"}, {"view_type", "ALL"}});
    AddEntry(s + "a", s,
             {{s + "la", s + "ja", "재판기일", HearingOf(s, s + "ja", Day(5), "10:00")}});
    // The only deadline of the case, so removing it has to leave the deadline summary empty.
    AddEntry(s + "b", s, {{s + "lb", s + "ub", "불변기일", DeadlineOf(s, s + "ub", Day(10))}});
    // The entry that stays. Its hearing on Day(9) is later than the one on Day(5) and becomes the
    // next hearing once that is gone.
    AddEntry(s + "c", s,
             {{s + "lc", s + "jc", "재판기일", HearingOf(s, s + "jc", Day(9), "10:00")}});
    ASSERT_EQ(Summary("judg_date", s), Day(5));

    // The keys stand one to a line, and the line with ChkAll among them is an option rather than a
    // key.
    const DbReply reply =
        db_.CallText("DelBooks", s + "a\r\n" + s + "b\r\nChkAll=" + c.chk_all + "\r\n");
    ASSERT_EQ(reply.Status(), "DelBooks") << s << reply.failure;

    EXPECT_EQ(Column("select books_key from tbl_books where suit_key = ?", s), Texts{s + "c"});
    EXPECT_EQ(Links(s + "a"), Texts{}) << s;
    EXPECT_EQ(Links(s + "b"), Texts{}) << s;
    EXPECT_EQ(Links(s + "c"), Texts{s + "lc|" + s + "jc|재판기일"}) << s;
    // The link has gone in both rounds, but without ChkAll the hearing it pointed to is kept.
    EXPECT_EQ(One("select count(*) from tbl_judg_fixed where judg_key = ?", s + "ja"),
              c.removes ? "0" : "1")
        << s;
    EXPECT_EQ(One("select count(*) from tbl_unch_fixed where unch_key = ?", s + "ub"),
              c.removes ? "0" : "1")
        << s;
    EXPECT_EQ(ViewUsers(s + "ja"), c.removes ? Texts{} : kEveryone) << s;
    // Three users with two alerts each make 6, as long as the deadline is kept.
    EXPECT_EQ(Alerts(s + "ub").size(), c.removes ? 0u : 6u) << s;
    EXPECT_EQ(ViewUsers(s + "jc"), kEveryone) << s;
    // Of the hearings on Day(5) and Day(9), the nearest one left is shown: Day(9) when the first
    // was removed, Day(5) when it was not.
    EXPECT_EQ(Summary("judg_date", s), c.removes ? Day(9) : Day(5)) << s;
    EXPECT_EQ(Summary("unch_date", s), c.removes ? "" : Day(10)) << s;
  }
  // The other case's proceedings were never touched.
  EXPECT_EQ(Summary("judg_date", "d0"), Day(5));
}

// The dates are fixed ones from 2008, so the results do not depend on the day the tests run. The
// entries are written straight into tbl_books, the hearing and the progress entry go through their
// own operations.
class RegisterSearchTest : public RegisterTest {
 protected:
  // b2 (newest) links a hearing, a progress entry and a deadline that is
  // gone; b1 links the hearing too; b3 has no case.
  void SetUp() override {
    Seed(db_, "tbl_books",
         {{"books_key", "b1"},
          {"books_date", "2008-05-01"},
          {"act_date", "2008-04-28"},
          {"kind", "수령"},
          {"kind_doc", "송무"},
          {"method", "우편"},
          {"organ", "서울중앙지방법원"},
          {"subject", "변론기일통지서"},
          {"content", "기일 통지"},
          {"suit_key", "s1"}});
    Seed(db_, "tbl_books",
         {{"books_key", "b2"},
          {"books_date", "2008-06-15"},
          {"act_date", "2008-06-14"},
          {"kind", "발송"},
          {"kind_doc", "기타"},
          {"method", "팩스"},
          {"organ", "김앤장"},
          {"subject", "답변서 송부"},
          {"content", "답변서 원본"},
          {"suit_key", "s1"}});
    // Oldest by books_date, but its act_date lies between those of b1 and b2. A search by one date
    // and a search by the other therefore find different entries.
    Seed(db_, "tbl_books",
         {{"books_key", "b3"},
          {"books_date", "2008-03-01"},
          {"act_date", "2008-05-20"},
          {"kind", "제출"},
          {"kind_doc", "송무"},
          {"method", "전자"},
          {"organ", "서울고등법원"},
          {"subject", "준비서면"},
          {"content", "준비서면 제출"}});
    ASSERT_EQ(db_.Call("addJudg", Hearing("j1", "2008-06-20", "10:00")).Status(), "addJudg");
    ASSERT_EQ(db_.Call("addMoti", ProgressEntry("m1", "2008-06-15", "답변서 제출")).Status(),
              "addMoti");
    // b1 and b2 share hearing j1, which shows whether a search gives the links of the right entry.
    // The key "gone" has no row behind it.
    for (const auto& [link, books, rst, kind] :
         {std::tuple{"l0", "b1", "j1", "재판기일"}, std::tuple{"l1", "b2", "j1", "재판기일"},
          std::tuple{"l2", "b2", "m1", "사건진행"}, std::tuple{"l3", "b2", "gone", "불변기일"}}) {
      Seed(db_, "tbl_books_suitrst",
           {{"suitrst_key", link}, {"books_key", books}, {"rst_key", rst}, {"rst_kind", kind}});
    }
  }

  // The search with every code at "everything", then `changes`.
  static FieldList Search(std::initializer_list<std::pair<const char*, const char*>> changes) {
    FieldList fields;
    fields.Set("kind", "AA");
    fields.Set("kind_doc", "AA");
    fields.Set("book_date", "AA");
    // No text condition by default. A test that wants some raises this count and adds sch_type and
    // sch_text numbered from 1.
    fields.Set("schCnt", "0");
    for (const auto& [name, value] : changes) fields.Set(name, Ko(value));
    return fields;
  }
};

TEST_F(RegisterSearchTest, WholeRegisterNewestFirstWithTheFirstEntrysLinksAndCase) {
  const DbReply reply = db_.Call("findBooks", Search({}));
  ASSERT_EQ(reply.Status(), "findBooks") << reply.failure << reply.line;
  // The names are compared in order: the register, then the keys of its first entry and case, then
  // the links and the case that belong to them.
  EXPECT_EQ(ReplyNames(reply), (Texts{"Books", "books_key", "suit_key", "SuitRst", "Suits"}));
  EXPECT_EQ(Utf8Field(reply.ReplyText(), "books_key"), "b2");
  EXPECT_EQ(Utf8Field(reply.ReplyText(), "suit_key"), "s1");

  constexpr std::string_view kSections[] = {"Books", "SuitRst", "Suits"};
  const std::map<std::string, MemoryTable> sections = ReplySections(reply, kSections);
  const MemoryTable& books = sections.at("Books");
  EXPECT_EQ(Rows(books, "books_key"), (Texts{"b2", "b1", "b3"}));
  EXPECT_EQ(Rows(books, "organ"), (Texts{"김앤장", "서울중앙지방법원", "서울고등법원"}));

  // Each link of b2 with the date and subject of its proceeding, when it has one.
  const MemoryTable& links = sections.at("SuitRst");
  // Keyed by link, so the comparison does not rest on the order in which the links arrive.
  std::map<std::string, std::string> shown;
  const Texts keys = Rows(links, "suitrst_key");
  const Texts dates = Rows(links, "rst_date");
  const Texts subjects = Rows(links, "rst_subject");
  for (size_t i = 0; i < keys.size(); ++i) shown[keys[i]] = dates[i] + "|" + subjects[i];
  // l0 belongs to b1 and must be missing. A hearing shows its kind as the subject, a progress
  // entry its own subject, and l3 leaves both parts empty.
  EXPECT_EQ(shown,
            (std::map<std::string, std::string>{
                {"l1", "2008-06-20|변론기일"}, {"l2", "2008-06-15|답변서 제출"}, {"l3", "|"}}));
  // Case s1, which the first entry b2 belongs to.
  EXPECT_EQ(Rows(sections.at("Suits"), "suit_name"), Texts{"대여금"});
}

// Each request changes a few fields of the open search. The two date cases differ in the column
// they compare: "AB" goes by books_date and finds b1 on 2008-05-01, "AC" goes by act_date and
// finds b3 on 2008-05-20. Two text conditions must both hold: b1 and b3 have a court as their
// organ, but b3 alone has the second text in its content.
TEST_F(RegisterSearchTest, CodesNarrowTheRegister) {
  const struct {
    FieldList request;
    // The keys in the order of the reply, newest books_date first; an empty list means that
    // nothing may be found.
    Texts books;
  } cases[] = {
      {Search({{"kind", "AB"}}), {"b1"}},
      {Search({{"kind", "AD"}}), {"b3"}},
      {Search({{"kind", "ZZ"}}), {"b2", "b1", "b3"}},  // no kind condition
      {Search({{"kind_doc", "AC"}}), {"b2"}},
      {Search({{"method", "우편%전자%"}}), {"b1", "b3"}},
      {Search({{"book_date", "AB"}, {"book_date1", "2008-04-01"}, {"book_date2", "2008-06-15"}}),
       {"b2", "b1"}},
      {Search({{"book_date", "AC"}, {"book_date1", "2008-05-01"}, {"book_date2", "2008-06-30"}}),
       {"b2", "b3"}},
      {Search({{"schCnt", "2"},
               {"sch_type1", "AA"},
               {"sch_text1", "법원"},
               {"sch_type2", "AC"},
               {"sch_text2", "제출"}}),
       {"b3"}},
      {Search({{"schCnt", "1"}, {"sch_type1", "AB"}, {"sch_text1", "답변"}}), {"b2"}},
      {Search({{"kind", "AD"}, {"kind_doc", "AC"}}), {}},
  };
  for (const auto& c : cases) {
    const DbReply reply = db_.Call("findBooks", c.request);
    ASSERT_EQ(reply.Status(), "findBooks") << c.request.Text() << reply.line;
    constexpr std::string_view kSections[] = {"Books", "SuitRst", "Suits"};
    const std::map<std::string, MemoryTable> sections = ReplySections(reply, kSections);
    EXPECT_EQ(Rows(sections.at("Books"), "books_key"), c.books) << c.request.Text();
    // Nothing found: the section alone, no first entry.
    if (c.books.empty()) {
      EXPECT_EQ(ReplyNames(reply), Texts{"Books"});
    } else {
      // The first entry named in the fields must be the first row of the table, whatever the
      // conditions were.
      EXPECT_EQ(Utf8Field(reply.ReplyText(), "books_key"), c.books[0]) << c.request.Text();
    }
  }
}

// A kind_doc outside its codes is an error, unlike an unknown kind, which the test above shows to
// be taken as no condition. The last two rows do the same for sch_kind: a number past 3 and a text
// that is no number.
TEST_F(RegisterSearchTest, UnknownCodesFailBeforeAnyResult) {
  const struct {
    const char* proc;
    FieldList request;
  } cases[] = {
      {"findBooks", Search({{"kind_doc", "AD"}})},
      {"findBooks", Search({{"kind_doc", ""}})},
      {"findBooks", Search({{"book_date", "BA"}})},
      {"findBooks", Search({{"schCnt", "1"}, {"sch_type1", "AD"}, {"sch_text1", "x"}})},
      {"findSuitBookRst", Search({{"sch_kind", "4"}, {"sch_text", "x"}})},
      {"findSuitBookRst", Search({{"sch_kind", "one"}, {"sch_text", "x"}})},
  };
  for (const auto& c : cases) {
    const DbReply reply = db_.Call(c.proc, c.request);
    // Asked first, so that a lost connection is not mistaken for a refusal.
    ASSERT_TRUE(reply.Received()) << reply.failure;
    EXPECT_EQ(reply.Status(), "Error") << c.proc << " " << c.request.Text();
    // No part of a result may have been sent ahead of the error.
    EXPECT_TRUE(reply.file.empty()) << c.proc;
  }
}

// Without sch_kind the search goes by the court number, as with "0". Kinds 1, 2 and 3 look for a
// part of the client's name, the other party's name and the case's name.
TEST_F(RegisterTest, CasePickListByCourtNumberOrText) {
  Seed(db_, "tbl_suits",
       {{"suit_key", "s2"},
        {"suit_name", "손해배상(기)"},
        {"suit_client", "홍길동"},
        {"suit_other", "김철수"}});
  const struct {
    // A list of pairs, so that a field can be left out altogether and not just sent empty.
    std::vector<std::pair<const char*, const char*>> fields;
    Texts suits;
  } cases[] = {
      {{{"sn_year", "2026"}, {"sn_gubn", "가합"}, {"sn_num", "1234"}}, {"s1"}},
      {{{"sch_kind", "0"}, {"sn_year", "2026"}, {"sn_gubn", "가합"}, {"sn_num", "9"}}, {}},
      {{{"sch_kind", "1"}, {"sch_text", "길동"}}, {"s2"}},
      {{{"sch_kind", "2"}, {"sch_text", "철수"}}, {"s2"}},
      {{{"sch_kind", "3"}, {"sch_text", "대여"}}, {"s1"}},
  };
  for (const auto& c : cases) {
    FieldList request;
    for (const auto& [name, value] : c.fields) request.Set(name, Ko(value));
    const DbReply reply = db_.Call("findSuitBookRst", request);
    ASSERT_EQ(reply.Status(), "findSuitBookRst") << request.Text() << reply.line;
    // The one section, without a length field.
    EXPECT_TRUE(reply.ReplyText().Empty());
    // The reply file is one table from its first byte, so it is read directly and not cut into
    // sections.
    EXPECT_EQ(Rows(ReadMemoryTableStream(reply.file), "suit_key"), c.suits) << request.Text();
  }
}

TEST_F(RegisterTest, EntryViewGivesTheCaseAndEachProceedingsFields) {
  Seed(db_, "tbl_suits",
       {{"suit_key", "v1"},
        {"suit_num", "2026가합1234"},
        {"write_user", "kim"},
        {"view_type", "GRP"},
        {"view_group", "g1"},
        {"suit_client", "홍길동"},
        {"suit_other", "김철수"},
        {"lawyer", "박변호"},
        {"nomi", "이직원"}});
  // Without a reminder or a message their settings stay stored but unshown.
  FieldList quiet = ProgressEntry("m1", Day(-3), "답변서 제출");
  quiet.Set("suit_key", "v1");
  quiet.Set("content", Ko("첫 줄") + "\x04" + Ko("둘째 줄"));
  // The reminder is switched off while its date and kind are still sent, as is a message time
  // without a message. The view must leave these three out.
  quiet.Set("alram", "N");
  quiet.Set("alram_date", Day(2));
  quiet.Set("alram_kind", Ko("1일전"));
  quiet.Set("msg_time", "10:00");
  FieldList reminded = ProgressEntry("m2", Day(-2), "기일 지정");
  reminded.Set("suit_key", "v1");
  reminded.Set("alram", "True");
  reminded.Set("alram_date", Day(3));
  reminded.Set("alram_kind", Ko("1일전"));
  reminded.Set("alram_start", "09:00");
  reminded.Set("alram_end", "18:00");
  reminded.Set("msg", "True");
  reminded.Set("msg_time", "10:00");
  reminded.Set("msg_text", Ko("기일 확인"));
  reminded.Set("msg_result", "True");
  // l4 carries the fields of a progress entry under another kind, so no proceeding is written for
  // it and the view has nothing to show.
  AddEntry("b1", "v1",
           {{"l1", "m1", "사건진행", quiet},
            {"l2", "m2", "사건진행", reminded},
            {"l3", "j1", "재판기일", HearingOf("v1", "j1", Day(5), "10:00")},
            {"l4", "x1", "기타", quiet}});

  FieldList request;
  request.Set("suit_key", "v1");
  request.Set("books_key", "b1");
  const DbReply reply = db_.Call("viewBooksData", request);
  ASSERT_EQ(reply.Status(), "viewBooksData") << reply.failure << reply.line;
  EXPECT_EQ(ReplyNames(reply), (Texts{"suit_num", "write_user", "view_type", "view_group",
                                      "suit_key", "suit_client", "suit_other", "lawyer", "nomi"}));
  EXPECT_EQ(Utf8Field(reply.ReplyText(), "nomi"), "이직원");

  // The case is in the reply's fields, the links with their proceedings are in its file.
  const MemoryTable links = ReadMemoryTableStream(reply.file);
  std::map<std::string, FieldList> data;
  std::map<std::string, std::string> shown;
  const Texts keys = Rows(links, "suitrst_key");
  for (size_t i = 0; i < keys.size(); ++i) {
    // Rows() gives UTF-8, so the field list is turned back into CP949 before it is parsed.
    data[keys[i]] = FieldList::FromText(Utf8ToCp949(Rows(links, "rst_data")[i]));
    shown[keys[i]] = Rows(links, "rst_date")[i] + "|" + Rows(links, "rst_subject")[i];
  }
  // Fatal, because at() below throws for a missing key. As a map holds a key once, four entries
  // also mean four different links.
  ASSERT_EQ(data.size(), 4u);
  EXPECT_EQ(shown.at("l1"), Day(-3) + "|답변서 제출");
  EXPECT_EQ(shown.at("l4"), "|");

  // The field names expected for each link, in the order they are sent. l2 was added without
  // content and its list has none, while l1 keeps msg_result even with its message off.
  const struct {
    const char* link;
    Texts names;
  } expected[] = {
      {"l1",
       {"suit_key", "moti_key", "moti_date", "subject", "content", "alram", "msg", "msg_result"}},
      {"l2",
       {"suit_key", "moti_key", "moti_date", "subject", "alram", "alram_date", "alram_kind",
        "alram_start", "alram_end", "msg", "msg_time", "msg_text", "msg_result"}},
      {"l3",
       {"suit_key", "judg_key", "judg_date", "judg_time", "judg_kind", "judg_place", "judg_content",
        "judg_result"}},
      {"l4", {}},
  };
  for (const auto& e : expected) EXPECT_EQ(FieldNames(data.at(e.link)), e.names) << e.link;
  // Booleans go out as "0" and "-1", whatever text they came in with: "N" became "0" here, and the
  // "True" of l2 is "-1" below.
  EXPECT_EQ(data.at("l1").Get("alram"), "0");
  EXPECT_EQ(data.at("l1").Get("msg"), "0");
  // Stored with line breaks, sent packed so that the field list stays whole.
  EXPECT_EQ(data.at("l1").Get("content"), Ko("첫 줄") + "\x04" + Ko("둘째 줄"));
  EXPECT_EQ(data.at("l2").Get("alram"), "-1");
  EXPECT_EQ(data.at("l2").Get("alram_date"), Day(3));
  EXPECT_EQ(data.at("l2").Get("msg_result"), "-1");
  EXPECT_EQ(data.at("l3").Get("judg_time"), "10:00");

  // Without a case, or with one that does not exist: the links alone.
  for (const char* suit_key : {"", "missing"}) {
    // Set() replaces the case key of the earlier request; books_key stays b1.
    request.Set("suit_key", suit_key);
    const DbReply alone = db_.Call("viewBooksData", request);
    ASSERT_EQ(alone.Status(), "viewBooksData") << suit_key;
    EXPECT_TRUE(alone.ReplyText().Empty()) << suit_key;
    // The links are found by the entry's key, so all four come even when the case does not.
    EXPECT_EQ(ReadMemoryTableStream(alone.file).RowCount(), 4u) << suit_key;
  }
}

// Sets up the ways a link can meet its case: a proceeding that is there, a kind the case has
// nothing of, a proceeding of another case, and an entry without a case.
class RegisterPrintListTest : public RegisterTest {
 protected:
  // p1 has a hearing on 2008-06-10 and a deadline, no progress entry; p2 has
  // a deadline of its own. b1 links p1's hearing, a progress entry p1 does
  // not have and p2's deadline; b2 has no date and no link; b3 links
  // something of another kind.
  void SetUp() override {
    Seed(db_, "tbl_suits",
         {{"suit_key", "p1"},
          {"suit_name", "대여금"},
          {"suit_num", "2008가합77"},
          {"suit_client", "홍길동"},
          {"suit_other", "김철수"},
          {"lawyer", "박변호"},
          {"nomi", "이직원"}});
    Seed(db_, "tbl_suits", {{"suit_key", "p2"}, {"suit_name", "손해배상"}});
    ASSERT_EQ(db_.Call("addJudg", HearingOf("p1", "j1", "2008-06-10", "10:00")).Status(),
              "addJudg");
    // Written straight into the table, as the list needs the rows and not their announcements.
    Seed(db_, "tbl_unch_fixed",
         {{"unch_key", "u1"}, {"suit_key", "p1"}, {"unch_date", "2008-07-01"}});
    Seed(db_, "tbl_unch_fixed",
         {{"unch_key", "u2"}, {"suit_key", "p2"}, {"unch_date", "2008-07-02"}});
    const struct {
      const char* key;
      // The second entry has a text here that is no date; it must be printed as it stands and
      // still have a place when the list is sorted.
      const char* date;
      const char* suit_key;
    } entries[] = {{"b1", "2008-05-01", "p1"}, {"b2", "미정", "p1"}, {"b3", "2008-07-01", ""}};
    for (const auto& e : entries) {
      Seed(db_, "tbl_books",
           {{"books_key", e.key},
            {"books_date", e.date},
            {"act_date", "2008-04-28"},
            {"kind", "수령"},
            {"subject", "기일통지"},
            {"suit_key", e.suit_key}});
    }
    for (const auto& [link, books, rst, kind] :
         {std::tuple{"l1", "b1", "j1", "재판기일"}, std::tuple{"l2", "b1", "m9", "사건진행"},
          std::tuple{"l3", "b1", "u2", "불변기일"}, std::tuple{"l4", "b3", "x1", "기타"}}) {
      Seed(db_, "tbl_books_suitrst",
           {{"suitrst_key", link}, {"books_key", books}, {"rst_key", rst}, {"rst_kind", kind}});
    }
  }

  // Asks for the printed list of the entries in `keys`, whose parts are separated by "%". An empty
  // sort field leaves them in the order of their keys and links.
  DbReply Print(const std::string& keys, const std::string& sort_field,
                const std::string& sort_option = "") {
    FieldList fields;
    fields.Set("books_key", keys);
    fields.Set("SortField", sort_field);
    fields.Set("SortOption", sort_option);
    fields.Set("FirmName", Ko("법무법인 정의"));
    return db_.Call("PrBooksList", fields);
  }

  // Each printed row as "books_date|act_date|rst_kind|rst_date|rst_subject|suit_name|nomi".
  static Texts Printed(const DbReply& reply) {
    const MemoryTable table = ReadMemoryTableStream(reply.file);
    // One empty text per row, filled column by column below.
    Texts rows(table.RowCount());
    for (std::string_view column :
         {"books_date", "act_date", "rst_kind", "rst_date", "rst_subject", "suit_name", "nomi"}) {
      // Columns are fetched by name, so their order in the table does not matter here; the first
      // test checks that order by itself.
      const Texts values = ColumnTexts(table, column);
      for (size_t row = 0; row < values.size(); ++row)
        rows[row] += (column == "books_date" ? "" : "|") + values[row];
    }
    return rows;
  }
};

TEST_F(RegisterPrintListTest, RowsShowShortDatesTheLinkedProceedingAndTheCase) {
  // The doubled and the trailing "%" leave empty parts between the keys, which must be passed over
  // without making rows.
  const DbReply reply = Print("b1%b2%%b3%", "");
  // The reply answers under the name getDbData, not under that of the procedure called.
  ASSERT_EQ(reply.Status(), "getDbData") << reply.failure << reply.line;
  EXPECT_EQ(Utf8Field(reply.ReplyText(), "FirmName"), "법무법인 정의");
  EXPECT_EQ(ReplyNames(reply), Texts{"FirmName"});

  const MemoryTable table = ReadMemoryTableStream(reply.file);
  // Name and size of each column in the table's order. A memo is compared as size 0, whatever size
  // its field carries.
  std::vector<std::pair<std::string, int32_t>> columns;
  for (const MemoryField& field : table.Fields())
    columns.emplace_back(field.name, field.type == FieldType::kMemo ? 0 : field.size);
  EXPECT_EQ(columns, (std::vector<std::pair<std::string, int32_t>>{{"books_date", 10},
                                                                   {"act_date", 10},
                                                                   {"kind", 10},
                                                                   {"kind_doc", 10},
                                                                   {"method", 10},
                                                                   {"organ", 50},
                                                                   {"subject", 50},
                                                                   {"content", 0},
                                                                   {"rst_kind", 20},
                                                                   {"rst_date", 10},
                                                                   {"rst_subject", 50},
                                                                   {"suit_name", 100},
                                                                   {"suit_num", 100},
                                                                   {"suit_client", 100},
                                                                   {"suit_other", 100},
                                                                   {"lawyer", 50},
                                                                   {"nomi", 50}}));

  // Two short forms of a date are used: the entry's own dates lose the year, 2008-05-01 to 05.01,
  // while that of the proceeding keeps two digits of it, 2008-06-10 to 08.06.10.
  EXPECT_EQ(Printed(reply), (Texts{
                                // The linked hearing of the entry's case.
                                "05.01|04.28|재판기일|08.06.10|변론기일|대여금|이직원",
                                // The case has no progress entry: the case alone.
                                "05.01|04.28|사건진행|||대여금|이직원",
                                // The case has deadlines, but not this one: nothing.
                                "05.01|04.28|불변기일||||",
                                // No date, no link: as stored.
                                "미정|04.28|||||",
                                "07.01|04.28|기타||||",
                            }));
  EXPECT_EQ(ColumnTexts(table, "subject")[0], "기일통지");
}

// The sort field names a column of the list, never statement text, and is
// checked before the server is asked anything.
TEST_F(RegisterPrintListTest, SortedByAListColumnAndUnknownOnesRunNoStatement) {
  const struct {
    // The name may come in capitals, as RST_KIND does. suit_key is refused although the register
    // has such a column, because the printed list does not.
    const char* field;
    const char* option;
    Texts rows;  // books_date and rst_kind of each row; empty: refused
  } cases[] = {
      // Equal texts keep the order of the entry keys and their links.
      {"books_date",
       "DESC",
       {"미정 ", "07.01 기타", "05.01 재판기일", "05.01 사건진행", "05.01 불변기일"}},
      {"RST_KIND",
       "",
       {"미정 ", "07.01 기타", "05.01 불변기일", "05.01 사건진행", "05.01 재판기일"}},
      {"bogus", "", {}},
      {"books_date desc; drop table tbl_books", "", {}},
      {"suit_key", "", {}},
  };
  for (const auto& c : cases) {
    // Taken right before and right after the request, so the difference is what ran on the server
    // in between.
    const uint64_t before = StatementsRun();
    const DbReply reply = Print("b1%b2%b3", c.field, c.option);
    const uint64_t ran = StatementsRun() - before;
    ASSERT_TRUE(reply.Received()) << reply.failure;
    if (c.rows.empty()) {
      EXPECT_EQ(reply.Status(), "Error") << c.field;
      EXPECT_TRUE(reply.file.empty()) << c.field;
      // Zero statements means the refusal came from checking the name, not from the database
      // failing on it.
      EXPECT_EQ(ran, 0u) << c.field;
      continue;
    }
    ASSERT_EQ(reply.Status(), "getDbData") << c.field;
    // Shows that the counters do move for a request that is accepted; without this the zero above
    // could not be relied on.
    EXPECT_GT(ran, 0u) << c.field;
    Texts rows;
    for (const std::string& row : Printed(reply)) {
      // Takes the first and the third part of a printed row: in "07.01|04.28|기타||||" the bars are
      // at 5 and 11, which gives "07.01 기타". An entry without a link keeps the blank at its end.
      const size_t first = row.find('|');
      const size_t second = row.find('|', first + 1);
      rows.push_back(row.substr(0, first) + " " +
                     row.substr(second + 1, row.find('|', second + 1) - second - 1));
    }
    // Texts are compared, not dates: descending, the undated entry comes before the digits, and
    // its empty kind comes first in the ascending sort.
    EXPECT_EQ(rows, c.rows) << c.field << " " << c.option;
  }
  // The table and its three entries are still there after the sort field that carried a drop
  // statement.
  EXPECT_EQ(db_.One("select count(*) from tbl_books"), "3");
  // No entry named: refused as well.
  EXPECT_EQ(Print("%%", "").Status(), "Error");
}

}  // namespace
}  // namespace qmx::testing
