// SvQMX as DsQMX starts it: the start-up with the stand-in maker's site, the
// argument and instance rules, the failures of the site and of the
// publication, and the states the start ends in.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>

#include "common/codepage.h"
#include "message_test_client.h"
#include "platform/child_process.h"
#include "svqmx_system.h"

namespace qmx::testing {
namespace {

using namespace std::chrono_literals;
using test::MessageTestClient;

constexpr std::string_view kTitle = "Tarvo - SERVER";

TEST(SvQmxStartTest, AStartWithTheOfficeDatabaseEndsRunningWithItsDirectoryLoaded) {
  SvQmxSystem system({.users = {{"kim", "김민준", "변호사"}, {"lee", "이서연", "사무장"}}});
  ASSERT_TRUE(system.WaitForStatus("WindowState=Start")) << system.Log();
  EXPECT_TRUE(system.WaitForStatus("ServerState=OK"));
  // The first start publishes this machine's addresses.
  ASSERT_EQ(system.Publications().size(), 1u);
  EXPECT_NE(system.Publications()[0].find("real_ip=203.0.113.7"), std::string::npos);
  for (std::string_view label : {"인터넷 접속을 확인합니다.", "Tarvo 서버 정보를 확인합니다.",
                                 "사용자 정보를 확인합니다.", "서버가 작동 중 입니다."}) {
    EXPECT_TRUE(system.Noticed(kTitle, label)) << label << "\n" << system.Log();
  }
  // kim is in the directory loaded at the start: his login is announced at
  // once with lee's entry.
  MessageTestClient kim(system.MessagePort());
  kim.Send({.cmd = "LogIn", .user_info = "UserId=kim\r\n"});
  std::optional<MessageParts> login = kim.Read();
  ASSERT_TRUE(login) << system.Log();
  EXPECT_EQ(login->cmd, "LogIn");
  const FieldList directory = FieldList::FromText(login->data);
  EXPECT_EQ(directory.Get("UserId1"), "lee");
  EXPECT_EQ(directory.Get("nCnt"), "1");
}

// A user added after the start is not in the directory: the login asks
// DsQMX for it again, and every other connection gets its own new text.
TEST(SvQmxStartTest, ALoginOfANewUserRefreshesTheDirectory) {
  SvQmxSystem system({.users = {{"kim", "김민준", "변호사"}}});
  ASSERT_TRUE(system.WaitForStatus("WindowState=Start")) << system.Log();
  MessageTestClient kim(system.MessagePort());
  kim.Send({.cmd = "LogIn", .user_info = "UserId=kim\r\n"});
  ASSERT_EQ(kim.Read()->cmd, "LogIn");

  system.AddUser({"park", "박서준", "사무원"});
  MessageTestClient park(system.MessagePort());
  park.Send({.cmd = "LogIn", .user_info = "UserId=park\r\n"});
  std::optional<MessageParts> announced = kim.Read();
  ASSERT_TRUE(announced) << system.Log();
  EXPECT_EQ(announced->cmd, "OtherLogIn");
  EXPECT_EQ(announced->other_info, "park");
  EXPECT_EQ(FieldList::FromText(announced->data).Get("UserId1"), "park");
  std::optional<MessageParts> login = park.Read();
  ASSERT_TRUE(login);
  EXPECT_EQ(login->cmd, "LogIn");
  EXPECT_EQ(login->other_info, "kim%");
  EXPECT_EQ(FieldList::FromText(login->data).Get("UserId1"), "kim");
}

struct DbStateCase {
  std::string db_state;
  std::string login_answer;      // what LogIn gets
  std::string created_database;  // adLogIn's OtherInfo
};

void PrintTo(const DbStateCase& state, std::ostream* out) {
  *out << state.db_state;
}

class SvQmxDbStateTest : public ::testing::TestWithParam<DbStateCase> {};

// Without a ready office database the start completes without the
// directory, and only administrator logins are taken.
TEST_P(SvQmxDbStateTest, OnlyAdministratorsLogInWithoutAReadyDatabase) {
  const DbStateCase& state = GetParam();
  SvQmxSystem system({.db_state = state.db_state});
  ASSERT_TRUE(system.WaitForStatus("ServerState=" + state.db_state)) << system.Log();
  EXPECT_TRUE(system.WaitForStatus("WindowState=Start"));

  MessageTestClient user(system.MessagePort());
  user.Send({.cmd = "LogIn", .user_info = "UserId=kim\r\n"});
  std::optional<MessageParts> refusal = user.Read();
  ASSERT_TRUE(refusal);
  EXPECT_EQ(*refusal, MessageParts{.cmd = state.login_answer});

  MessageTestClient admin(system.MessagePort());
  admin.Send({.cmd = "adLogIn", .user_info = "admin"});
  std::optional<MessageParts> accepted = admin.Read();
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->cmd, "adLogIn");
  EXPECT_EQ(accepted->user_info, state.db_state == "DBNone" ? "0" : "-1");
  EXPECT_EQ(accepted->other_info, state.created_database);

  // The office database has been created: ordinary logins are taken now.
  admin.Send({.cmd = "DbCreate"});
  ASSERT_TRUE(system.WaitForStatus("ServerState=OK"));
}

INSTANTIATE_TEST_SUITE_P(States, SvQmxDbStateTest,
                         ::testing::Values(DbStateCase{"DBNone", "DBNone", "0"},
                                           DbStateCase{"DBCreateError", "DBCreateError", "-1"}),
                         [](const auto& info) { return info.param.db_state; });

TEST(SvQmxStartTest, UnchangedAddressesAreNotPublishedAgain) {
  SvQmxSystem system({.published_before = true});
  ASSERT_TRUE(system.WaitForStatus("WindowState=Start")) << system.Log();
  EXPECT_TRUE(system.Publications().empty());
}

TEST(SvQmxStartTest, ARefusedPublicationStopsTheStartAndTheStartCommandDoesNotPublishAgain) {
  SvQmxSystem system({.rtn = 203});
  ASSERT_TRUE(system.WaitForStatus("ServerState=TarvoError")) << system.Log();
  EXPECT_TRUE(system.WaitForStatus("WindowState=Stop"));
  EXPECT_TRUE(system.Noticed("Tarvo", "외부아이피가 틀림니다.")) << system.Log();
  EXPECT_TRUE(system.Noticed(kTitle, "Tarvo 서버에 접근할 수 없습니다. 잠시후 다시 시도하세요."));

  MessageTestClient early(system.MessagePort());
  early.Send({.cmd = "LogIn", .user_info = "UserId=kim\r\n"});
  EXPECT_EQ(early.Read(), MessageParts{.cmd = "TarvoError"});

  system.SetSiteAnswer("rtn", "0");
  EXPECT_EQ(system.Control("start"), "OK");
  ASSERT_TRUE(system.WaitForStatus("WindowState=Start")) << system.Log();
  EXPECT_TRUE(system.WaitForStatus("ServerState=OK"));
  EXPECT_EQ(system.Publications().size(), 1u);  // the refused one only
}

TEST(SvQmxStartTest, AnUnreachableSiteStopsTheStart) {
  SvQmxSystem system({.home_status = 503});
  ASSERT_TRUE(system.WaitForStatus("ServerState=TarvoError")) << system.Log();
  EXPECT_TRUE(system.WaitForStatus("WindowState=Stop"));
  EXPECT_TRUE(system.Noticed(kTitle, "인터넷 연결을 확인 하세요")) << system.Log();
  EXPECT_TRUE(system.Publications().empty());
}

TEST(SvQmxStartTest, AnUnreadableUpdateListOffersTheUpdateCommand) {
  SvQmxSystem system({.offered_files = std::nullopt});
  ASSERT_TRUE(system.WaitForStatus("WindowState=UpdateUse")) << system.Log();
  EXPECT_TRUE(system.WaitForStatus("ServerState=OK"));
  EXPECT_TRUE(system.Noticed(
      kTitle, "업데이트 정보를 확인 할 수 없습니다. 잠시 후 업데이트를 확인하여 주세요."));
}

// Started by hand without its arguments, as a second instance, or for a
// DsQMX that is gone, the program ends at once.
TEST(SvQmxStartTest, OnlyTheFirstInstanceWithLiveArgumentsRuns) {
  SvQmxSystem system;
  ASSERT_TRUE(system.WaitForStatus("WindowState=Start")) << system.Log();
  const std::string program = (system.Installation().Bin() / "SvQMX").string();
  const std::string dsqmx = std::to_string(system.DsQmx().Pid());
  const auto log = system.Installation().Root() / "second.err";
  for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                               {"ShowSv", dsqmx},
                                               {"Show", dsqmx, "OK"},
                                               {"ShowSv", dsqmx, "OK"}}) {
    platform::ChildProcess second(program, args,
                                  {system.Installation().Environment(), log.string()});
    EXPECT_EQ(second.WaitFor(10s), 0);
  }
  EXPECT_TRUE(std::filesystem::is_empty(log)) << system.Log();
  EXPECT_TRUE(system.WaitForStatus("WindowState=Start"));
}

TEST(SvQmxStartTest, ADeadDatabaseServerWindowEndsTheProgramWithItsNotice) {
  SvQmxSystem system;
  ASSERT_TRUE(system.WaitForStatus("WindowState=Start")) << system.Log();
  // A second installation's run folder has no SvQMX running yet.
  DsQmxInstallation other({.real_message_server = true});
  const auto log = other.Root() / "svqmx.err";
  platform::ChildProcess lonely((other.Bin() / "SvQMX").string(), {"ShowSv", "999999", "OK"},
                                {other.Environment(), log.string()});
  EXPECT_EQ(lonely.WaitFor(10s), 0);
  std::ifstream file(log);
  std::string line;
  std::getline(file, line);
  EXPECT_EQ(line, "[Tarvo - SERVER] 서버 작동 에러입니다. 서버를 다시 실행하여 주세요.");
}

}  // namespace
}  // namespace qmx::testing
