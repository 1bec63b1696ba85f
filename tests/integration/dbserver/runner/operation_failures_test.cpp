// Every registered operation of every handler class, run against a real
// office database while its first, second, third ... statement fails: the
// reply must carry the operation's registered failure status (or, where a
// record write absorbs the failure, its answer word), and no result file may
// stay behind in Temp. New operations are covered as they are
// registered.
#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "common/field_list.h"
#include "dbserver/runner/db_create.h"
#include "dbserver/runner/db_use.h"
#include "dbserver/runner/db_use_isam.h"
#include "dbserver/schema/database_creation.h"
#include "dbserver/transfer/db_transfer.h"
#include "private_mariadb.h"
#include "sql/sql_text.h"
#include "test_support.h"
#include "tools/isam/source_csv.h"

namespace qmx {
namespace {

constexpr std::string_view kDatabase = "qmx_failures";
constexpr std::string_view kLocalUser = "qmxfailures";

// No operation is expected to need more statements than this to reach its
// end with the request below; the bound keeps a runaway loop finite.
constexpr uint64_t kMostStatements = 200;

// One request for every operation: root on the test database, and the keys
// and names that the operations read, pointing at the seeded rows so that
// they get past their first look-ups.
std::string RequestFor(const testing::PrivateMariaDb& server) {
  // Field names compare without regard to letter case: each stands once.
  constexpr std::pair<std::string_view, std::string_view> kFields[] = {
      {"$mySQL$", "root"},      {"DbName", kDatabase},     {"UserId", "kim"},
      {"user_id", "kim"},       {"write_user", "kim"},     {"view_user", "kim"},
      {"send_user", "kim"},     {"post_user", "kim%lee%"}, {"groupId", "g1"},
      {"suit_key", "s1"},       {"suit_per_key", "sp1"},   {"per_key", "p1"},
      {"cl_key", "c1"},         {"work_key", "w1"},        {"user_key", "f1"},
      {"per_name", "A"},        {"per_kind", "corp"},      {"cl_name", "A"},
      {"suit_name", "A"},       {"view_type", "ALL"},      {"nCnt", "1"},
      {"userId1", "lee"},       {"schCnt", "1"},           {"sch_type1", "AA"},
      {"sch_text1", "A"},       {"peragent_cnt", "1"},     {"peragent_name1", "R"},
      {"SortField", "suit_no"}, {"Firm", "True"},          {"scTime", "2026-01-01 10:00"},
      {"cust_code", "9"},       {"content", "note"},       {"chkWork", "True"},
  };
  FieldList request;
  for (const auto& [name, value] : kFields) request.Set(name, value);
  request.Set("Password", server.root_password);
  return request.Text();
}

// The address-book record writes catch a refused statement and let the
// operation answer as usual, so that the clients get the answer they wait
// for; a failure there ends these with their answer word.
bool AbsorbsRecordWriteFailures(std::string_view proc) {
  for (std::string_view absorbing : {"addClientsPerson", "editClientsPerson", "addClientsClient",
                                     "editClientsClient", "addSuitPer", "editSuitPer"}) {
    if (proc == absorbing) return true;
  }
  return false;
}

class OperationFailuresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = testing::LoadPrivateMariaDb();
    root_.Connect({server_.host, server_.port, "", "root", server_.root_password, ""});
    DropLeftovers();
    root_.Execute("create database " + QuoteIdentifier(kDatabase));
    root_.Execute("use " + QuoteIdentifier(kDatabase));
    BuildSchema(root_, "");
    Seed();

    context_.temp_folder = temp_.Path();
    context_.settings.mysql_host = "LocalHost";
    context_.settings.mysql_socket = server_.socket;
    context_.settings.local_user = kLocalUser;
    context_.settings.local_password = "qmx4821";
    // Nothing listens there: whatever reaches for the central server fails.
    context_.settings.central_host = "127.0.0.1";
    context_.settings.central_port = 1;
    context_.settings.central_password = "unused";
  }

  void TearDown() override {
    MySqlSession::FailNthStatementForTesting(0);
    DropLeftovers();
  }

  void DropLeftovers() {
    root_.Execute("drop database if exists " + QuoteIdentifier(kDatabase));
    root_.Execute("drop user if exists " + QuoteIdentifier(kLocalUser) + "@localhost");
  }

  void Seed() {
    static constexpr SqlFixed kRows[] = {
        "insert into tbl_user (userId, userName, postion) values ('kim', 'Kim', 'L'), "
        "('lee', 'Lee', 'S')",
        "insert into tbl_group (groupid, groupname) values ('g1', 'Team')",
        "insert into tbl_group_user (groupId, userId) values ('g1', 'kim')",
        "insert into tbl_suits (suit_key, suit_no, suit_name, view_type, write_user) "
        "values ('s1', '1', 'A case', 'ALL', 'kim')",
        "insert into tbl_person (per_key, per_kind, per_name) values ('p1', 'corp', 'A co')",
        "insert into tbl_per_work (per_key, work_key, work_name) values ('p1', 'w1', 'HQ')",
        "insert into tbl_client (cl_key, cl_name) values ('c1', 'A client')",
        "insert into tbl_suit_per (suit_per_key, suit_key, per_key, work_key) "
        "values ('sp1', 's1', 'p1', 'w1')",
        "insert into tbl_user_note (send_user, post_user, content) values ('lee', 'kim', 'x')",
        "insert into tbl_user_files (user_key, doc_name, write_user, view_type) "
        "values ('f1', 'doc', 'kim', 'ALL')",
    };
    for (const SqlFixed& rows : kRows) root_.Execute(rows);
  }

  // Runs every operation of `table` with its 1st, 2nd, ... statement failing,
  // until a run ends with fewer statements than the one armed. `run` runs
  // one operation by name with the given statement failing and returns the
  // reply status once its handler object is gone.
  template <typename Handler, typename Run>
  void CheckOperations(std::span<const OperationEntry<Handler>> table, Run run) {
    for (const OperationEntry<Handler>& entry : table) {
      const std::string proc(entry.name.substr(1));
      for (uint64_t failing = 1;; ++failing) {
        ASSERT_LE(failing, kMostStatements) << proc;
        const std::string status = run(proc, failing);
        const bool failed = MySqlSession::StatementFailedForTesting();
        MySqlSession::FailNthStatementForTesting(0);
        if (entry.failure == "ErrorDb") {
          // The transfer's own failure status: a run that went through must
          // have reached the end, else nothing was tested.
          if (!failed) {
            ASSERT_EQ(status, entry.AnswerWord()) << proc;
            break;
          }
        } else {
          // The session opened and the operation ran: else nothing was tested.
          ASSERT_NE(status, "ErrorDb") << proc;
          if (!failed) break;
        }
        if (AbsorbsRecordWriteFailures(proc) && status == entry.AnswerWord()) continue;
        EXPECT_EQ(status, entry.failure) << proc << " with statement " << failing << " failing";
        EXPECT_TRUE(std::filesystem::is_empty(temp_.Path()))
            << proc << " left a file with statement " << failing << " failing";
      }
    }
  }

  template <typename Handler>
  void CheckHandlerOperations() {
    const std::string request = RequestFor(server_);
    CheckOperations(Handler::Operations(), [&](const std::string& proc, uint64_t failing) {
      ArmedHandler<Handler> handler(context_, failing);
      RunOperation(handler, proc, request);
      return handler.ReplyStatus;
    });
  }

  // Arms the failure once the session is open, when the operation starts,
  // so that the statements of the runner's own session opening are not
  // counted.
  template <typename Handler>
  class ArmedHandler : public Handler {
   public:
    ArmedHandler(const DbServerContext& context, uint64_t failing)
        : Handler(context), failing_(failing) {}
    void OpenSession() override {
      Handler::OpenSession();
      MySqlSession::FailNthStatementForTesting(failing_);
    }

   private:
    uint64_t failing_;
  };

  testing::PrivateMariaDb server_;
  MySqlSession root_;
  test::TempFolder temp_;
  DbServerContext context_;
};

TEST_F(OperationFailuresTest, EveryDbUseOperationAnswersItsFailureStatusAndLeavesNoFile) {
  CheckHandlerOperations<TDBUse>();
}

TEST_F(OperationFailuresTest, EveryDbCreateOperationAnswersItsFailureStatus) {
  CheckHandlerOperations<TDBCreate>();
}

TEST_F(OperationFailuresTest, EveryIsamOperationAnswersItsFailureStatusAndLeavesNoFile) {
  CheckHandlerOperations<TDBUseIsam>();
}

// The exports of an earlier office, one row in every table, so that every
// step of the transfer has statements to run.
constexpr std::pair<std::string_view, std::string_view> kTransferSource[] = {
    {"TB_MPERSON",
     "per_id,pkind,name,num,addr,post,brtype,brname,brpost,braddr,matype,maname,manum,mapost,"
     "maaddr,tel1,tel2,fax,email\r\n"
     "P9,1,Name,1,Addr,1,,,,,M,Agent,2,,,010,,,\r\n"},
    {"TB_MPER_SUB", "per_id,mtype,mname,mnum,maddr,mpost\r\nP9,M,Sub,3,Addr,1\r\n"},
    {"TB_MINSA",
     "sa_key,jechul_day,jongkuk_day,songdal_day,magam_day,sn_gubn,sa_num,bo_num,beobjeong,"
     "byeon_name,beobwon,panjang,jusim,panbu,sa_name,suim_day,soaek,bigo,area,b_key,b_value,"
     "sn_year,clname1,clname2,client_id,ui_name1,ui_juso,ui_tel1,ui_tel2,ui_fax,ui_daeri,"
     "ui_name2,ui_email,ui_sangtae,sang_name1,sang_juso,sang_tel1,sang_tel2,sang_fax,sang_daeri,"
     "sang_name2,sang_email,sang_sangtae,gwan_name1,gwan_juso,gwan_tel1,gwan_tel2,gwan_fax,"
     "gwan_daeri,gwan_chamgo,gwan_sangtae\r\n"
     "S9,2020-01-01,,,,X,1,1,,,,,,,Case,,100,,,,,2020,,,7,Client,,010,,,,,,,Other,,011,,,,,,,"
     ",,,,,,,\r\n"},
    {"TB_MINCOURT_NA", "sa_key,ds_nm\r\nS9,Name\r\n"},
    {"TB_SAMPER", "sa_key,mp_type,mp_key\r\nS9,ui,P9\r\n"},
    {"TB_PERSON", "per_id,spost,saddr\r\nP9,1,Addr\r\n"},
    {"TB_GIIL",
     "sa_key,gi_date,gi_time,gi_naeyong,gi_gyeolgwa,gi_gubn,gi_place\r\n"
     "S9,2020-02-01,1000,,,,\r\n"},
    {"TB_MINCASE", "sa_key,case_id,je_date,je_naeyong,je_gyeolgwa\r\nS9,S9,2020-01-02,Doc,\r\n"},
    {"TB_CLIENT",
     "client_id,cname,zip,addr1,addr2,note,owner,regnum,uptai,jongmok,manager,phone,"
     "manager_phone,email,fax\r\n7,Client,,,,,Owner,,,,Manager,02,,,\r\n"},
};

// The transfer opens its own connections, through the local account; its
// operations fail through them and leave the office database as it was.
TEST_F(OperationFailuresTest, EveryTransferOperationAnswersItsFailureStatus) {
  const std::string copy = std::string(kDatabase) + "_copy";
  root_.Execute("drop database if exists " + QuoteIdentifier(copy));
  root_.Execute("create database " + QuoteIdentifier(copy));
  root_.Execute("use " + QuoteIdentifier(copy));
  BuildSchema(root_, "");
  const SqlText account = QuoteIdentifier(kLocalUser) + "@localhost";
  root_.Execute("create user " + account + " identified by " +
                root_.QuoteLiteral(context_.settings.local_password));
  for (const std::string_view database : {kDatabase, std::string_view(copy)})
    root_.Execute("grant all on " + QuoteIdentifier(database) + ".* to " + account);

  const test::TempFolder source;
  const std::filesystem::path csv = source.Path() / "csv";
  std::filesystem::create_directories(csv);
  for (const auto& [table, text] : kTransferSource)
    test::WriteTextFile(csv / (std::string(table) + ".csv"), std::string(text));
  ImportCsvFolder(csv, source.Path() / "Soc.db");

  FieldList request;
  request.Set("SocDir", source.Path().string());
  request.Set("tarHOST", "LocalHost");
  request.Set("tarDbName", kDatabase);
  request.Set("socHOST", "LocalHost");
  request.Set("socDbName", kDatabase);
  CheckOperations(TDBTransfer::Operations(), [&](const std::string& proc, uint64_t failing) {
    FieldList fields = request;
    // The copy goes from the office database into the empty one.
    if (proc == "MySql2MySql") fields.Set("tarDbName", copy);
    TDBTransfer transfer(context_);
    MySqlSession::FailNthStatementForTesting(failing);
    transfer.Run(proc, fields.Text());
    return transfer.ReplyStatus;
  });
  root_.Execute("drop database " + QuoteIdentifier(copy));
}

}  // namespace
}  // namespace qmx
