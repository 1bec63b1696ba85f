// The message port when only logged-in connections hear notices: a
// connection without a login is in nobody's online list, hears no other
// user's login, logout, note or ServerStop (a stop ends it instead), and may
// give no command but a login, while the logged-in ones go on as before.
#include <gtest/gtest.h>

#include "message_port_harness.h"

namespace qmx::sv::test {
namespace {

class MessageLoginGuardTest : public MessagePortTest {
 protected:
  MessageLoginGuardTest() : MessagePortTest(1024 * 1024, Reach::kLoggedInOnly) {
    directory_.Refresh(DirectoryReply({"kim", "lee"}));
  }
};

TEST_F(MessageLoginGuardTest, AConnectionWithoutALoginHearsNothingAndCountsForNobody) {
  std::unique_ptr<TestClient> stranger = Connect();
  std::unique_ptr<TestClient> kim = Connect();
  kim->Send({.cmd = "LogIn", .user_info = UserInfo("kim")});
  const std::optional<MessageParts> answer = kim->Next();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->cmd, "LogIn");
  EXPECT_EQ(answer->other_info, "");  // not "%": the stranger is not online

  std::unique_ptr<TestClient> lee = Connect();
  LogIn(*lee, "lee");
  EXPECT_EQ(kim->NextCmd(), "OtherLogIn");

  // Whatever the stranger sends but a login is dropped.
  stranger->Send({.cmd = "LogOut"});
  stranger->Send({.cmd = "newNote", .user_info = "kim", .other_info = "kim%lee"});
  stranger->Send({.cmd = "UnSaved"});
  kim->ExpectSilence();
  lee->ExpectSilence();

  // The stranger is not told, and so not waited for: it is ended.
  requests_->SendServerStop();
  EXPECT_EQ(kim->Next(), (MessageParts{.cmd = "ServerStop", .other_info = "kim"}));
  EXPECT_EQ(lee->Next(), (MessageParts{.cmd = "ServerStop", .other_info = "lee"}));
  stranger->ExpectSilence();
  WaitForCount(2);
}

// A login refused is no login: the connection stays a stranger.
TEST_F(MessageLoginGuardTest, ARefusedLoginLeavesTheConnectionUnheard) {
  binding_.Refuse("kim");
  std::unique_ptr<TestClient> refused = Connect();
  refused->Send({.cmd = "LogIn", .user_info = UserInfo("kim")});
  EXPECT_EQ(refused->NextCmd(), std::string(kLogInRefused));
  std::unique_ptr<TestClient> lee = Connect();
  LogIn(*lee, "lee");
  refused->ExpectSilence();
}

}  // namespace
}  // namespace qmx::sv::test
