// The transfer of an office's earlier ISAM tables into its office database
// through DsQMX over TCP: the source built from CSV exports, every step's
// rows checked in the database, a second run, and failures that must leave
// the database as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "transfer_fixture.h"

namespace qmx::testing {
namespace {

// Built once by a lambda called on the spot. The two main parties share nine columns under the
// prefixes ui_ and sang_, and the related party has eight of its own, so 2 * 9 + 8 = 26 names in
// all.
const std::vector<std::string> kPartyColumns = [] {
  std::vector<std::string> columns;
  for (const char* prefix : {"ui_", "sang_"}) {
    for (const char* column :
         {"name1", "juso", "tel1", "tel2", "fax", "daeri", "name2", "email", "sangtae"})
      columns.push_back(std::string(prefix) + column);
  }
  // The related party is listed apart because its columns differ: there is no name2 or email, and
  // chamgo is extra. That is why the related party in S2 is later expected with an empty e-mail
  // and with its chamgo text in ref_suit.
  for (const char* column : {"name1", "juso", "tel1", "tel2", "fax", "daeri", "chamgo", "sangtae"})
    columns.push_back(std::string("gwan_") + column);
  return columns;
}();

// Gives the heading of TB_MINSA: 25 columns of the case itself, then the 26 party columns, 51 in
// all. The rows in this file fill only a few of them, so most cells of a case are left unset.
std::vector<std::string> CaseColumns() {
  std::vector<std::string> columns = {
      "sa_key",  "jechul_day", "jongkuk_day", "songdal_day", "magam_day", "sn_gubn", "sa_num",
      "bo_num",  "beobjeong",  "byeon_name",  "beobwon",     "panjang",   "jusim",   "panbu",
      "sa_name", "suim_day",   "soaek",       "bigo",        "area",      "b_key",   "b_value",
      "sn_year", "clname1",    "clname2",     "client_id"};
  columns.insert(columns.end(), kPartyColumns.begin(), kPartyColumns.end());
  return columns;
}

// Builds the hearings table with the place of S1's second hearing left to the caller. The normal
// export passes a short place, while the failure test passes one too long for the database and
// keeps everything else equal. The hearing of S2 has no time, content, result or place, which
// covers unset cells.
CsvTable Hearings(std::string place_of_second) {
  return {"TB_GIIL",
          {"sa_key", "gi_date", "gi_time", "gi_naeyong", "gi_gyeolgwa", "gi_gubn", "gi_place"},
          {{{"sa_key", "S1"},
            {"gi_date", "2020-02-01"},
            {"gi_time", "1000"},
            {"gi_naeyong", "변론"},
            {"gi_gyeolgwa", "속행"},
            {"gi_gubn", "변론기일"},
            {"gi_place", "301호"}},
           {{"sa_key", "S1"},
            {"gi_date", "2020-04-01"},
            {"gi_time", "1400"},
            {"gi_naeyong", "선고"},
            {"gi_gubn", "선고기일"},
            {"gi_place", place_of_second}},
           {{"sa_key", "S2"}, {"gi_date", "2020-01-01"}, {"gi_gubn", "조정기일"}}}};
}

// Three cases: S1 with three linked clients, an opposing party of its own
// and a client; S2 without dates or links, of an unknown symbol; S3 with
// equal submission and closing dates.
std::vector<CsvTable> OfficeExport() {
  // The order of the tables matters to the tests that alter this export: they reach TB_MINSA as
  // element 2 and TB_GIIL as element 6, and drop TB_CLIENT as the last one. A table inserted
  // before these, or added at the end, means changing those tests too. The persons include awkward
  // rows on purpose: an empty key, a second P1, an unlisted kind 9, and names holding a comma,
  // quotes and a line break.
  return {
      {"TB_MPERSON",
       {"per_id", "pkind", "name", "num", "addr", "post", "brtype", "brname", "brpost", "braddr",
        "matype", "maname", "manum", "mapost", "maaddr", "tel1", "tel2", "fax", "email"},
       {{{"per_id", "P1"},
         {"pkind", "1"},
         {"name", "김철수"},
         {"addr", "서울"},
         {"maname", "대리인갑"},
         {"manum", "123"},
         {"maaddr", "부산"},
         {"tel1", "010-1"},
         {"tel2", "02-1"},
         {"email", "kim@example.com"}},
        {{"per_id", "P2"},
         {"pkind", "2"},
         {"name", "한빛, \"주\""},
         {"brtype", "본점"},
         {"brname", "대전지점"},
         {"maname", "지배인"},
         {"manum", "555"}},
        {{"per_id", ""}, {"pkind", "1"}, {"name", "키없음"}},
        {{"per_id", "P1"}, {"pkind", "0"}, {"name", "중복"}},
        {{"per_id", "P3"}, {"pkind", "9"}, {"name", "박\r\n영희"}}}},
      {"TB_MPER_SUB",
       {"per_id", "mtype", "mname", "mnum", "maddr", "mpost"},
       {{{"per_id", "P1"},
         {"mtype", "변호사"},
         {"mname", "대리인갑"},
         {"mnum", "123"},
         {"maddr", "부산진"}},
        {{"per_id", "P2"},
         {"mtype", "개인"},
         {"mname", "새대리인"},
         {"mnum", "777"},
         {"maddr", "인천"}}}},
      {"TB_MINSA",
       CaseColumns(),
       {{{"sa_key", "S1"},
         {"jechul_day", "2020-01-01"},
         {"jongkuk_day", "2020-05-01"},
         {"songdal_day", "2020-03-01"},
         {"sn_year", "2020"},
         {"sn_gubn", "고단"},
         {"sa_num", "1234"},
         {"sa_name", "사기"},
         {"soaek", "12345.6"},
         {"client_id", "7"},
         {"ui_name1", " 김철수 "},
         {"ui_sangtae", "피고인"},
         {"ui_daeri", "변호사갑"},
         {"ui_name2", "참고"},
         {"sang_name1", "상대갑"},
         {"sang_sangtae", "피해자"},
         {"sang_tel1", "010-9"},
         {"sang_email", "o@example.com"},
         {"sang_daeri", "대리을"}},
        {{"sa_key", "S2"},
         {"sn_gubn", "없는기호"},
         {"sa_name", "물품대금"},
         {"client_id", "0"},
         {"clname1", "종결"},
         {"ui_name1", "의뢰을"},
         {"gwan_name1", "관계병"},
         {"gwan_tel2", "031-1"},
         {"gwan_chamgo", "증인"}},
        {{"sa_key", "S3"},
         {"jechul_day", "2021-02-02"},
         {"magam_day", "2021-02-02"},
         {"sn_gubn", "가합"},
         {"client_id", "99"}}}},
      {"TB_MINCOURT_NA",
       {"sa_key", "ds_nm"},
       {{{"sa_key", "S1"}, {"ds_nm", "서울중앙"}}, {{"sa_key", "S1"}, {"ds_nm", "수원"}}}},
      {"TB_SAMPER",
       {"sa_key", "mp_type", "mp_key"},
       {{{"sa_key", "S1"}, {"mp_type", "ui"}, {"mp_key", "P1"}},
        {{"sa_key", "S1"}, {"mp_type", "ui"}, {"mp_key", "P2"}},
        {{"sa_key", "S1"}, {"mp_type", "ui"}, {"mp_key", "P3"}}}},
      {"TB_PERSON",
       {"per_id", "spost", "saddr"},
       {{{"per_id", "P1"}, {"spost", "04511"}, {"saddr", "서울송달"}},
        {{"per_id", "P2"}, {"spost", "34000"}, {"saddr", "대전송달"}}}},
      Hearings("301호"),
      {"TB_MINCASE",
       {"sa_key", "case_id", "je_date", "je_naeyong", "je_gyeolgwa"},
       {{{"sa_key", "S1"},
         {"case_id", "S2"},
         {"je_date", "2020-01-15"},
         {"je_naeyong", "소장"},
         {"je_gyeolgwa", "접수"}},
        {{"sa_key", "S2"},
         {"case_id", "S3"},
         {"je_date", "2020-01-16"},
         {"je_naeyong", "준비서면"}}}},
      {"TB_CLIENT",
       {"client_id", "cname", "zip", "addr1", "addr2", "note", "owner", "regnum", "uptai",
        "jongmok", "manager", "phone", "manager_phone", "email", "fax"},
       {{{"client_id", "7"},
         {"cname", "고객사"},
         {"addr1", "서울"},
         {"owner", "대표갑"},
         {"manager", "담당을"},
         {"phone", "02-555"},
         {"manager_phone", "010-555"}},
        {{"client_id", "8"}, {"cname", "무담당"}, {"owner", "대표병"}, {"fax", "02-777"}},
        {{"client_id", "9"}, {"cname", "연락없음"}, {"owner", "대표정"}}},
       true},
  };
}

// Adds nothing to TransferFixture but a suite name of its own. The tests compare whole tables,
// such as tbl_suits, with fixed rows, so each one relies on starting with no rows from the one
// before.
class IsamTransferTest : public TransferFixture {};

TEST_F(IsamTransferTest, CarriesPersonsAndAgentsOver) {
  // ASSERT, not EXPECT: after a refused transfer the row checks below would only add misleading
  // failures.
  ASSERT_EQ(TransferFrom(Source(OfficeExport())), "DbTransfer");

  // The kinds come from pkind: 1 gives 개인, 2 gives 법인, and the unlisted 9 gives 기타. The second P1
  // row, of kind 0 and named 중복, must change nothing, since the first row with a key wins. The
  // comma, quotes and line break in the names must survive the way through CSV and the transfer.
  EXPECT_EQ(
      Query("select per_key, per_kind, per_name from tbl_person "
            "where per_key in ('P1', 'P2', 'P3') order by per_key"),
      (Texts{
          {"P1", "개인", "김철수"}, {"P2", "법인", "한빛, \"주\""}, {"P3", "기타", "박\r\n영희"}}));
  // The row named 키없음 has an empty per_id and must not end up as a person with an empty key.
  EXPECT_EQ(db_.One("select count(*) from tbl_person where per_key = ''"), "0");
  // P1's own agent found again by name and number takes the later details
  // and loses its kind; P2's branch agent stays, its further one is new.
  EXPECT_EQ(Query("select per_key, agent_kind, agent_enti, agent_name, agent_num, agent_addr_1 "
                  "from tbl_per_agent order by per_key, agent_name"),
            (Texts{{"P1", "<null>", "변호사", "대리인갑", "123", "부산진"},
                   {"P2", "per", "개인", "새대리인", "777", "인천"},
                   {"P2", "branch", "", "지배인", "555", ""}}));
  // P1 alone has telephone numbers or an e-mail address, so P2 and P3 get no contact row at all,
  // not an empty one. The source's tel1 becomes the mobile number and tel2 the ordinary one. The
  // filter on P relies on generated person keys not beginning with that letter.
  EXPECT_EQ(Query("select per_key, work_mobile, work_phone, work_email from tbl_per_work "
                  "where per_key like 'P%'"),
            (Texts{{"P1", "010-1", "02-1", "kim@example.com"}}));
}

TEST_F(IsamTransferTest, CarriesCasesWithTheirKindsDatesAndClient) {
  ASSERT_EQ(TransferFrom(Source(OfficeExport())), "DbTransfer");

  // For S1 the number is year, symbol and serial joined, 2020 + 고단 + 1234, and the amount 12345.6
  // is rounded to 12346. Of its two court rows the first, 서울중앙, is kept. S2's unknown symbol falls
  // back to the civil kind CI01, the same kind that 가합 gives S3. Client 7 exists in TB_CLIENT and
  // is linked, while 0 and 99 do not and leave the client columns null. The party texts are
  // status, a space and the trimmed name, so a case without a party still shows the single space.
  EXPECT_EQ(
      Query("select suit_key, suit_kind, suit_kind_detail, suit_kind_code, suit_num, moti_date, "
            "moti_subject, suit_status, sn_name, cl_type, cl_typetext, cl_key, price_suit, "
            "judg_date, suit_client, suit_other, view_type, chk from tbl_suits order by suit_key"),
      (Texts{{"S1", "형사", "법원사건", "CR01", "2020고단1234", "2020-05-01", "종국", "진행",
              "서울중앙", "et", "기타", "7", "12346", "2020-04-01", "피고인 김철수",
              "피해자 상대갑", "ALL", "N"},
             {"S2", "민사", "본안사건", "CI01", "<null>", "", "", "종결", "", "<null>", "<null>",
              "<null>", "0", "<null>", " 의뢰을", " ", "ALL", "N"},
             {"S3", "민사", "본안사건", "CI01", "<null>", "2021-02-02", "마감", "진행", "",
              "<null>", "<null>", "<null>", "0", "<null>", " ", " ", "ALL", "N"}}));
  // Each filled date column gives one row, so S1 has three, S3 two and S2 none. S3's two dates are
  // equal and both must be kept. Sorting by subject as well fixes the order of those two rows,
  // which the date alone would leave open.
  EXPECT_EQ(Query("select suit_key, moti_date, subject from tbl_motion_suit "
                  "order by suit_key, moti_date, subject"),
            (Texts{{"S1", "2020-01-01", "제출일"},
                   {"S1", "2020-03-01", "송달일"},
                   {"S1", "2020-05-01", "종국일"},
                   {"S3", "2021-02-02", "마감일"},
                   {"S3", "2021-02-02", "제출일"}}));
}

// Positions show the role: clients count up from 1001, the opposing party has 2001 and the related
// party 3000. S1 has linked persons, so its own ui_name1 makes no further person, whereas S2 has
// no links and gets its client from the row. The last column compares the stored work_key with the
// person's contact, or with an empty string if there is none. It must be 1 throughout; a null
// work_key would show as a null instead.
TEST_F(IsamTransferTest, CarriesPartiesLinkedOrMadeFromTheCase) {
  ASSERT_EQ(TransferFrom(Source(OfficeExport())), "DbTransfer");

  // Only the first linked client carries agent, second name and delivery.
  EXPECT_EQ(
      Query("select s.suit_key, s.input_od, s.req_per, s.req_suit, p.per_name, "
            "s.agent_name, s.ref_suit, s.delivery_post, s.delivery_1, s.agent_kind, "
            "s.work_key = coalesce(w.work_key, '') "
            "from tbl_suit_per s join tbl_person p on p.per_key = s.per_key "
            "left join tbl_per_work w on w.per_key = s.per_key "
            "order by s.suit_key, s.input_od"),
      (Texts{
          {"S1", "1001", "의뢰인", "피고인", "김철수", "변호사갑", "참고", "04511", "서울송달",
           "<null>", "1"},
          {"S1", "1002", "의뢰인", "피고인", "한빛, \"주\"", "<null>", "<null>", "<null>", "<null>",
           "<null>", "1"},
          {"S1", "1003", "의뢰인", "피고인", "박\r\n영희", "<null>", "<null>", "<null>", "<null>",
           "<null>", "1"},
          {"S1", "2001", "상대방", "피해자", "상대갑", "대리을", "", "<null>", "<null>", "<null>",
           "1"},
          {"S2", "1001", "의뢰인", "", "의뢰을", "", "", "<null>", "<null>", "<null>", "1"},
          {"S2", "3000", "관계인", "", "관계병", "", "증인", "<null>", "<null>", "<null>", "1"}}));
  // Persons made from a case row are of kind "other"; a contact only where
  // the row has a telephone number, without e-mail for a related party.
  EXPECT_EQ(Query("select p.per_name, p.per_kind, w.work_mobile, w.work_phone, w.work_email "
                  "from tbl_person p left join tbl_per_work w on w.per_key = p.per_key "
                  "where p.per_key not like 'P%' order by p.per_name"),
            (Texts{{"관계병", "기타", "", "031-1", ""},
                   {"상대갑", "기타", "010-9", "", "o@example.com"},
                   {"의뢰을", "기타", "<null>", "<null>", "<null>"}}));
}

TEST_F(IsamTransferTest, CarriesHearingsDocumentsRelatedCasesAndClients) {
  ASSERT_EQ(TransferFrom(Source(OfficeExport())), "DbTransfer");

  // The unset time and place of S2's hearing are expected as empty strings, not as nulls.
  EXPECT_EQ(Query("select suit_key, judg_date, judg_time, judg_kind, judg_place from "
                  "tbl_judg_fixed order by suit_key, judg_date"),
            (Texts{{"S1", "2020-02-01", "1000", "변론기일", "301호"},
                   {"S1", "2020-04-01", "1400", "선고기일", "301호"},
                   {"S2", "2020-01-01", "", "조정기일", ""}}));
  // The document belongs to the case in sa_key, and case_id names the related one. The result
  // column je_gyeolgwa becomes the content, empty for S2, where it is unset.
  EXPECT_EQ(Query("select suit_key, file_date, date_type, doc_name, doc_content from "
                  "tbl_files_suit order by suit_key"),
            (Texts{{"S1", "2020-01-15", "제출", "소장", "접수"},
                   {"S2", "2020-01-16", "제출", "준비서면", ""}}));
  // S3 has no name, so the link to it is not kept.
  EXPECT_EQ(Query("select suit_key, rela_suit_key from tbl_relate_suit"), (Texts{{"S1", "S2"}}));
  // All three clients are carried over, including client 9, which has no contact details.
  EXPECT_EQ(Query("select cl_key, cl_kind, cl_name, tax_owner, view_type from tbl_client "
                  "order by cl_key"),
            (Texts{{"7", "기타", "고객사", "대표갑", "ALL"},
                   {"8", "기타", "무담당", "대표병", "ALL"},
                   {"9", "기타", "연락없음", "대표정", "ALL"}}));
  // Client 7's contact is its manager. Client 8 has no manager, so the owner 대표병 stands in, and a
  // fax number alone is enough for a row. Client 9 has neither telephone, fax nor e-mail and gets
  // none.
  EXPECT_EQ(Query("select cl_key, work_name, work_phone, work_mobile, work_fax from "
                  "tbl_client_work order by cl_key"),
            (Texts{{"7", "담당을", "02-555", "010-555", ""}, {"8", "대표병", "", "", "02-777"}}));
}

// Every step finds what the first run carried over. Agents found again by
// name and number take the row's details once more, as any found agent
// does, so only their rows are left out of the comparison.
TEST_F(IsamTransferTest, ASecondRunAddsNothing) {
  // Both runs read this one folder, so any difference afterwards comes from the second run and not
  // from the source.
  const std::filesystem::path source = Source(OfficeExport());
  ASSERT_EQ(TransferFrom(source), "DbTransfer");
  const auto counts = RowCounts();
  // Reads whole rows, generated keys included, so a second run that deleted and inserted the same
  // data under new keys would be noticed even though the counts agree. Each select is sorted by a
  // key, since the results are compared row by row.
  const auto rows = [&] {
    std::vector<Texts> tables;
    for (const SqlText& select : {SqlText("select * from tbl_person order by per_key"),
                                  SqlText("select * from tbl_suits order by suit_key"),
                                  SqlText("select * from tbl_suit_per order by suit_per_key"),
                                  SqlText("select * from tbl_judg_fixed order by judg_key"),
                                  SqlText("select * from tbl_client_work order by work_key")})
      tables.push_back(Query(select));
    return tables;
  };
  const std::vector<Texts> before = rows();

  EXPECT_EQ(TransferFrom(source), "DbTransfer");

  // The counts catch rows added or lost; the comparison after it catches rows changed in place.
  EXPECT_EQ(RowCounts(), counts);
  EXPECT_EQ(rows(), before);
}

TEST_F(IsamTransferTest, AFailedTransferLeavesTheDatabaseAsItWas) {
  std::vector<CsvTable> missing_column = OfficeExport();
  // Takes the name out of the heading only; the rows built by Hearings still hold a gi_place
  // value.
  missing_column[6].columns.pop_back();  // TB_GIIL without gi_place
  std::vector<CsvTable> too_long = OfficeExport();
  // The value is 31 characters, one more than fits, and only in the second hearing. The table's
  // shape is right, so the failure comes from the data of one row.
  too_long[6] = Hearings(std::string(31, 'x'));  // judg_place holds 30
  std::vector<CsvTable> no_clients = OfficeExport();
  // Drops TB_CLIENT, which OfficeExport puts last.
  no_clients.pop_back();
  const std::filesystem::path empty_folder = Source({});
  // Leaves a folder that exists but has no Soc.db, unlike the case further down where the folder
  // itself does not exist.
  std::filesystem::remove(empty_folder / "Soc.db");

  const struct {
    std::string name;
    std::filesystem::path soc_dir;
  } kCases[] = {
      {"a hearing table without a column read", Source(missing_column)},
      {"a hearing place too long for its column", Source(too_long)},
      {"the last table missing", Source(no_clients)},
      {"no Soc.db in the folder", empty_folder},
      {"a folder that does not exist", empty_folder / "nowhere"},
      {"a relative folder", "relative/folder"},
      {"no folder", ""},
  };
  // Taken before the first attempt and used for every case. All cases share one database, so rows
  // left by one failure would also show up in the cases after it.
  const auto empty = RowCounts();
  for (const auto& c : kCases) {
    // EXPECT with the case's name lets the remaining cases run after one has failed.
    EXPECT_EQ(TransferFrom(c.soc_dir), "ErrorDb") << c.name;
    EXPECT_EQ(RowCounts(), empty) << c.name;
  }
}

// More rows than one statement takes: every row arrives, once.
TEST_F(IsamTransferTest, CarriesManyCasesWhole) {
  constexpr int kCases = 400;
  std::vector<CsvTable> tables = OfficeExport();
  // These two references point into tables, so that vector must not grow or shrink while they are
  // in use.
  CsvTable& cases = tables[2];
  CsvTable& hearings = tables[6];
  // Only cases and hearings are replaced. The persons stay, and P1's contact is counted below. The
  // links and documents of S1 and S2 stay too, but now name cases that are not in the source.
  cases.rows.clear();
  hearings.rows.clear();
  for (int i = 1; i <= kCases; ++i) {
    const std::string key = "M" + std::to_string(i);
    // Each case brings a client name and a telephone number but no link, so each must yield one
    // person, one party and one contact made from the row.
    cases.rows.push_back({{"sa_key", key},
                          {"sa_name", "사건" + std::to_string(i)},
                          {"jechul_day", "2020-01-01"},
                          {"ui_name1", "의뢰" + std::to_string(i)},
                          {"ui_tel1", "010-" + std::to_string(i)}});
    hearings.rows.push_back({{"sa_key", key}, {"gi_date", "2020-02-01"}});
    // The second hearing is the later one, and its date is what the last check looks for in the
    // case.
    hearings.rows.push_back({{"sa_key", key}, {"gi_date", "2020-03-01"}});
  }

  ASSERT_EQ(TransferFrom(Source(tables)), "DbTransfer");

  EXPECT_EQ(db_.One("select count(distinct suit_key) from tbl_suits"), std::to_string(kCases));
  // Position 1001 is a case's first client, so this finds exactly one per case. S1's leftover
  // links must add nothing.
  EXPECT_EQ(db_.One("select count(*) from tbl_suit_per where input_od = 1001"),
            std::to_string(kCases));
  // One contact for each of the 400 cases and one for P1 from the persons table, 401 in all.
  // Counting distinct keys would show a generated key used twice.
  EXPECT_EQ(db_.One("select count(distinct work_key) from tbl_per_work"),
            std::to_string(kCases + 1));
  // Two hearings for each case make 800 distinct keys; a batch lost or a key repeated would give
  // fewer.
  EXPECT_EQ(db_.One("select count(distinct judg_key) from tbl_judg_fixed"),
            std::to_string(2 * kCases));
  // Every case must carry the date of its own later hearing, 2020-03-01 and not 2020-02-01,
  // including the cases at the edge of a batch.
  EXPECT_EQ(db_.One("select count(*) from tbl_suits where judg_date = '2020-03-01'"),
            std::to_string(kCases));
}

}  // namespace
}  // namespace qmx::testing
