// The control commands of the running SvQMX with clients on its message
// port, and how SvQMX and DsQMX end each other.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "message_test_client.h"
#include "platform/child_process.h"
#include "svqmx_system.h"

namespace qmx::testing {
namespace {

using namespace std::chrono_literals;
using test::MessageTestClient;

// Reads the login's answer before returning, so the caller's next Read gets whatever the server
// sends afterwards.
std::unique_ptr<MessageTestClient> LoggedIn(uint16_t port, const std::string& id) {
  auto client = std::make_unique<MessageTestClient>(port);
  client->Send({.cmd = "adLogIn", .user_info = id});
  EXPECT_EQ(client->Read()->cmd, "adLogIn");
  return client;
}

TEST(SvQmxCommandsTest, StopTellsEveryClientAndEndsOnlyWhenTheLastHasLeft) {
  SvQmxSystem system;
  ASSERT_TRUE(system.WaitForStatus("WindowState=Start")) << system.Log();
  std::vector<std::unique_ptr<MessageTestClient>> clients;
  // Nobody reads between these logins and the stop, and the first message read then must be
  // ServerStop. The test therefore also requires that an adLogIn is not announced to clients
  // already connected.
  for (const char* id : {"kim", "lee", "park"})
    clients.push_back(LoggedIn(system.MessagePort(), id));
  ASSERT_TRUE(system.WaitForStatus("ClientCount=3"));
  // One status text is taken for all three names; the line break in the search keeps an id from
  // matching the beginning of a longer one.
  const std::string status = *system.Control("status");
  for (const char* id : {"kim", "lee", "park"}) {
    EXPECT_NE(status.find("Online=" + std::string(id) + "\n"), std::string::npos) << status;
  }

  // OK comes back while all three clients are still connected: it confirms the command, not the
  // end of the stop.
  EXPECT_EQ(system.Control("stop"), "OK");
  for (size_t i = 0; i < clients.size(); ++i) {
    std::optional<MessageParts> notice = clients[i]->Read();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->cmd, "ServerStop");
    // Each notice carries its receiver's own id: clients[0] gets "kim", clients[1] "lee",
    // clients[2] "park".
    EXPECT_EQ(notice->other_info, std::vector<std::string>({"kim", "lee", "park"})[i]);
  }
  // With two of three gone the count is 1 and the window must still be busy; Stop may follow only
  // after the last one closes.
  clients[0]->Close();
  clients[1]->Close();
  EXPECT_TRUE(system.WaitForStatus("ClientCount=1"));
  EXPECT_TRUE(system.WaitForStatus("WindowState=busy"));
  clients[2]->Close();
  EXPECT_TRUE(system.WaitForStatus("WindowState=Stop")) << system.Log();
  EXPECT_TRUE(system.WaitForStatus("ServerState=ServerStop"));

  // The port stays open and answers the stop until the next start.
  MessageTestClient late(system.MessagePort());
  late.Send({.cmd = "adLogIn", .user_info = "kim"});
  EXPECT_EQ(late.Read(), MessageParts{.cmd = "ServerStop"});
  late.Close();
  EXPECT_EQ(system.Control("start"), "OK");
  EXPECT_TRUE(system.WaitForStatus("WindowState=Start"));
  EXPECT_TRUE(system.WaitForStatus("ServerState=OK"));
}

TEST(SvQmxCommandsTest, CommandsNotOfferedInTheWindowStateAreRefused) {
  SvQmxSystem system;
  ASSERT_TRUE(system.WaitForStatus("WindowState=Start")) << system.Log();
  // A known command in the wrong state is refused with the state's name, while "jump" is refused
  // as unknown whatever the state.
  EXPECT_EQ(system.Control("start"), "ERROR not offered in the window state Start");
  EXPECT_EQ(system.Control("update"), "ERROR not offered in the window state Start");
  EXPECT_EQ(system.Control("jump"), "ERROR unknown command");
}

TEST(SvQmxCommandsTest, CloseIsRefusedWhileAClientIsConnectedAndOtherwiseEndsBothPrograms) {
  SvQmxSystem system;
  ASSERT_TRUE(system.WaitForStatus("WindowState=Start")) << system.Log();
  // The process id is taken while the server runs, because it is needed later to wait for a
  // process that by then may be gone.
  const long svqmx = *system.SvQmxPid();
  // This client never logs in; an open connection alone is enough to block the close.
  auto client = std::make_unique<MessageTestClient>(system.MessagePort());
  ASSERT_TRUE(system.WaitForStatus("ClientCount=1"));
  // The answer is OK although the close is turned down. The refusal shows only in the notice and
  // in the window state staying at Start.
  EXPECT_EQ(system.Control("close"), "OK");
  EXPECT_TRUE(system.Noticed("Tarvo - SERVER", "접속 중인 사용자가 있어 종료할 수 없습니다."));
  EXPECT_TRUE(system.WaitForStatus("WindowState=Start"));

  // Destroying the client ends its connection. The count must reach 0 before the second close, or
  // the server could still see the client and refuse again.
  client.reset();
  ASSERT_TRUE(system.WaitForStatus("ClientCount=0"));
  EXPECT_EQ(system.Control("close"), "OK");
  EXPECT_TRUE(SvQmxSystem::WaitForEnd(svqmx)) << system.Log();
  EXPECT_EQ(system.DsQmx().WaitForExit(20s), 0) << system.Log();
}

TEST(SvQmxCommandsTest, TheEndOfTheSessionTellsClientsAndEndsBothPrograms) {
  SvQmxSystem system;
  ASSERT_TRUE(system.WaitForStatus("WindowState=Start")) << system.Log();
  const long svqmx = *system.SvQmxPid();
  std::unique_ptr<MessageTestClient> kim = LoggedIn(system.MessagePort(), "kim");
  // Only SvQMX is asked to end; DsQMX must then exit with 0 without a request of its own from the
  // test.
  ASSERT_TRUE(platform::RequestEnd(svqmx));
  EXPECT_EQ(kim->Read(), (MessageParts{.cmd = "ServerStop", .other_info = "kim"}));
  kim->Close();
  EXPECT_TRUE(SvQmxSystem::WaitForEnd(svqmx)) << system.Log();
  EXPECT_EQ(system.DsQmx().WaitForExit(20s), 0) << system.Log();
}

// A service manager's stop sends SIGTERM to both programs at once: the
// clients are still told ServerStop, and both end cleanly although DsQMX is
// gone before SvQMX would tell it to end.
TEST(SvQmxCommandsTest, SigtermToBothProgramsAtOnceEndsThemCleanly) {
  SvQmxSystem system;
  ASSERT_TRUE(system.WaitForStatus("WindowState=Start")) << system.Log();
  const long svqmx = *system.SvQmxPid();
  std::unique_ptr<MessageTestClient> kim = LoggedIn(system.MessagePort(), "kim");
  ASSERT_TRUE(platform::RequestEnd(svqmx));
  ASSERT_TRUE(platform::RequestEnd(system.DsQmx().Pid()));
  EXPECT_EQ(kim->Read(), (MessageParts{.cmd = "ServerStop", .other_info = "kim"}));
  // DsQMX is awaited while kim is still connected to the message port, so its exit must not depend
  // on the clients leaving.
  EXPECT_EQ(system.DsQmx().WaitForExit(20s), 0) << system.Log();
  kim->Close();
  EXPECT_TRUE(SvQmxSystem::WaitForEnd(svqmx)) << system.Log();
}

TEST(SvQmxCommandsTest, RestartEndsDatabaseServerAndStartsItAgainWhichStartsANewMessageServer) {
  SvQmxSystem system;
  ASSERT_TRUE(system.WaitForStatus("WindowState=Start")) << system.Log();
  // Kept to tell the old message server from the new one, since both report the same window state.
  const long first = *system.SvQmxPid();
  EXPECT_EQ(system.Control("restart"), "OK");
  EXPECT_EQ(system.DsQmx().WaitForExit(20s), 0) << system.Log();
  // The old process must be gone before the state is awaited below; otherwise its own Start could
  // be taken for the new server's.
  EXPECT_TRUE(SvQmxSystem::WaitForEnd(first)) << system.Log();
  // The new pair: a new SvQMX comes up, started by the new DsQMX.
  ASSERT_TRUE(system.WaitForStatus("WindowState=Start", 30s)) << system.Log();
  EXPECT_NE(*system.SvQmxPid(), first);
}

TEST(SvQmxCommandsTest, AMessageLoginNeedsADatabaseLoginFromTheSameAddress) {
  // The login hours switch on the binding to DsQMX's logins. The tests above leave them at the
  // default and log in with adLogIn without any database login.
  SvQmxSystem system({.login_hours = 24});
  ASSERT_TRUE(system.WaitForStatus("WindowState=Start")) << system.Log();
  MessageTestClient stranger(system.MessagePort());
  // Connected before the attempts and never logged in, so that it would receive anything the
  // refused logins caused to be sent round.
  MessageTestClient witness(system.MessagePort());
  stranger.Send({.cmd = "LogIn", .user_info = "UserId=kim\r\n"});
  EXPECT_EQ(stranger.Read(), MessageParts{.cmd = "LogInRefused"});
  // Sent on the same connection: the first refusal must leave it open, and the administrator's
  // form of login is bound by the same rule.
  stranger.Send({.cmd = "adLogIn", .user_info = "kim"});
  EXPECT_EQ(stranger.Read(), MessageParts{.cmd = "LogInRefused"});
  EXPECT_TRUE(witness.Silent());
}

}  // namespace
}  // namespace qmx::testing
