// The message port with logins bound to DsQMX's (the product's default): a
// connection that has not logged in hears nothing and may do nothing but log
// in, a chat goes out only in its sender's own name, DbCreate needs an
// administrator and the database, and no address can hold either port.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <asio.hpp>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "common/rec_class.h"
#include "common/wire_codec.h"
#include "message_test_client.h"
#include "svqmx_system.h"
#include "test_support.h"

namespace qmx::testing {
namespace {

using namespace std::chrono_literals;
using test::MessageTestClient;

constexpr int kProductLoginHours = 24;

std::string UserInfo(std::string_view id) {
  return "UserId=" + std::string(id) + "\r\n";
}

class SvQmxLoginGuardTest : public ::testing::Test {
 protected:
  explicit SvQmxLoginGuardTest(SvQmxOptions options = {}) : system_(WithGuard(std::move(options))) {
    EXPECT_TRUE(system_.WaitForStatus("WindowState=Start")) << system_.Log();
  }

  static SvQmxOptions WithGuard(SvQmxOptions options) {
    options.login_hours = kProductLoginHours;
    if (options.db_state == "OK") {
      options.users = {{"kim", "김철수", "변호사"}, {"lee", "이영희", "사무장"}};
    }
    return options;
  }

  // A desktop client that logged in to DsQMX and then on the message port;
  // its LogIn answer is read.
  std::unique_ptr<MessageTestClient> LoggedIn(std::string_view id) {
    EXPECT_EQ(system_.LogOnToDsQmx(id), "LogOn");
    auto client = std::make_unique<MessageTestClient>(system_.MessagePort());
    client->Send({.cmd = "LogIn", .user_info = UserInfo(id)});
    std::optional<MessageParts> answer = client->Read();
    EXPECT_TRUE(answer && answer->cmd == "LogIn") << (answer ? answer->cmd : "nothing");
    return client;
  }

  SvQmxSystem system_;
};

TEST_F(SvQmxLoginGuardTest, AConnectionWithoutALoginHearsNothingOfOthersLogins) {
  MessageTestClient stranger(system_.MessagePort());
  std::unique_ptr<MessageTestClient> kim = LoggedIn("kim");
  // Not in the online list either: the design would list it as a lone "%".
  ASSERT_TRUE(system_.WaitForStatus("ClientCount=2"));

  // A user the directory does not hold yet: the others get their directory
  // texts, but not the stranger.
  system_.AddUser({"park", "박민수", "직원"});
  ASSERT_EQ(system_.LogOnToDsQmx("park"), "LogOn");
  MessageTestClient park(system_.MessagePort());
  park.Send({.cmd = "LogIn", .user_info = UserInfo("park")});
  const std::optional<MessageParts> answer = park.Read();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->cmd, "LogIn");
  EXPECT_EQ(answer->other_info, "kim%");
  const std::optional<MessageParts> told = kim->Read();
  ASSERT_TRUE(told);
  EXPECT_EQ(told->cmd, "OtherLogIn");
  EXPECT_NE(told->data.find("park"), std::string::npos);

  park.Send({.cmd = "LogOut"});
  EXPECT_EQ(park.Read()->cmd, "LogOut");
  EXPECT_EQ(kim->Read()->cmd, "OtherLogOut");
  EXPECT_TRUE(stranger.Silent(500ms));
}

TEST_F(SvQmxLoginGuardTest, ChatsGoOutOnlyInTheSendersOwnName) {
  MessageTestClient stranger(system_.MessagePort());
  std::unique_ptr<MessageTestClient> kim = LoggedIn("kim");
  std::unique_ptr<MessageTestClient> lee = LoggedIn("lee");
  ASSERT_EQ(kim->Read()->cmd, "OtherLogIn");

  const std::string to_lee = "GroupId=myGroupAll\r\nUserId=lee\r\n";
  const std::vector<MessageParts> forged = {
      {.cmd = "WhisperChat", .user_info = UserInfo("kim"), .other_info = to_lee, .data = "hi"},
      {.cmd = "GroupChat",
       .user_info = UserInfo("kim"),
       .other_info = "GroupId=myGroupAll\r\n",
       .data = "hi"},
      {.cmd = "PrivateChat", .user_info = UserInfo("kim"), .other_info = "UserId=lee\r\n"},
      {.cmd = "newNote", .user_info = "kim", .other_info = "lee"},
  };
  for (const MessageParts& line : forged) stranger.Send(line);
  // From a logged-in connection, in another user's name.
  kim->Send({.cmd = "WhisperChat",
             .user_info = UserInfo("park"),
             .other_info = to_lee,
             .data = "not me"});
  EXPECT_TRUE(lee->Silent(500ms));

  // In its own name, whatever the letter case: it arrives.
  kim->Send({.cmd = "WhisperChat",
             .user_info = UserInfo("KIM"),
             .other_info = to_lee,
             .chat_id = "c1",
             .data = "hello"});
  const std::optional<MessageParts> whisper = lee->Read();
  ASSERT_TRUE(whisper);
  EXPECT_EQ(whisper->cmd, "WhisperChat");
  EXPECT_EQ(whisper->other_info, "KIM");
  EXPECT_EQ(whisper->data, "hello");
  EXPECT_TRUE(stranger.Silent());
}

class SvQmxDbCreateGuardTest : public SvQmxLoginGuardTest {
 protected:
  // LocalDB off and no office database.
  SvQmxDbCreateGuardTest() : SvQmxLoginGuardTest({.db_state = "DBNone"}) {}

  bool LocalDbSetting() {
    TrecClass settings;
    return settings.IsLocalDb();
  }
};

TEST_F(SvQmxDbCreateGuardTest, OnlyAnAdministratorsDbCreateOfARealDatabaseCounts) {
  ASSERT_TRUE(system_.WaitForStatus("ServerState=DBNone"));
  const test::ScopedEnvironmentVariable settings_file(
      "TARVO_REGISTRY", (system_.Installation().Root() / "registry.ini").string());
  ASSERT_FALSE(LocalDbSetting());

  MessageTestClient stranger(system_.MessagePort());
  stranger.Send({.cmd = "DbCreate"});
  ASSERT_EQ(system_.LogOnToDsQmx("admin", true), "LogOn");
  MessageTestClient admin(system_.MessagePort());
  admin.Send({.cmd = "adLogIn", .user_info = "admin"});
  ASSERT_EQ(admin.Read()->cmd, "adLogIn");
  // The database is not there yet.
  admin.Send({.cmd = "DbCreate"});
  EXPECT_FALSE(system_.WaitForStatus("ServerState=OK", 1s));
  EXPECT_FALSE(LocalDbSetting());

  system_.CreateOfficeDatabase();
  admin.Send({.cmd = "DbCreate"});
  EXPECT_TRUE(system_.WaitForStatus("ServerState=OK")) << system_.Log();
  EXPECT_TRUE(LocalDbSetting());
}

class SvQmxPortLimitsTest : public SvQmxLoginGuardTest {
 protected:
  SvQmxPortLimitsTest() : SvQmxLoginGuardTest({.server = {{"LineTimeoutSeconds", "2"}}}) {}
};

TEST_F(SvQmxPortLimitsTest, ALineThatTricklesIsDroppedAfterTheLineTime) {
  MessageTestClient idle(system_.MessagePort());
  MessageTestClient trickling(system_.MessagePort());
  ASSERT_TRUE(system_.WaitForStatus("ClientCount=2"));
  const std::string line = EncodeMessageLine({.cmd = "LogIn", .user_info = UserInfo("kim")});
  const auto start = std::chrono::steady_clock::now();
  bool ended = false;
  for (char byte : line) {
    trickling.SendRaw(std::string(1, byte));
    if (trickling.SeesEnd(500ms)) {
      ended = true;
      break;
    }
  }
  EXPECT_TRUE(ended);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  // A connection that says nothing is no line under way: it stays.
  EXPECT_TRUE(system_.WaitForStatus("ClientCount=1"));
}

// A connection from 127.0.0.2, which loopback also answers.
class OtherAddressSocket {
 public:
  explicit OtherAddressSocket(uint16_t port) {
    socket_.open(asio::ip::tcp::v4());
    socket_.bind({asio::ip::make_address("127.0.0.2"), 0});
    socket_.connect({asio::ip::address_v4::loopback(), port});
  }
  // Sends `line` and reads one line back.
  std::string Exchange(const std::string& line) {
    asio::write(socket_, asio::buffer(line));
    asio::streambuf reply;
    asio::read_until(socket_, reply, '\n');
    std::string answer{std::istreambuf_iterator<char>(&reply), {}};
    return answer.substr(0, answer.find_first_of("\r\n"));
  }

 private:
  asio::io_context io_;
  asio::ip::tcp::socket socket_{io_};
};

TEST_F(SvQmxPortLimitsTest, OneAddressCannotHoldEitherPort) {
  // Far more descriptors than the default soft limit gives a process.
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = std::max<rlim_t>(files.rlim_cur, std::min<rlim_t>(files.rlim_max, 8192));
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &files), 0);

  asio::io_context io;
  std::vector<asio::ip::tcp::socket> held;
  for (const uint16_t port : {system_.MessagePort(), system_.Installation().Port()}) {
    for (int i = 0; i < 1100; ++i) {
      asio::ip::tcp::socket& socket = held.emplace_back(io);
      socket.connect({asio::ip::address_v4::loopback(), port});
    }
  }

  OtherAddressSocket message_client(system_.MessagePort());
  // Served: its login is refused by the binding, not by a full port.
  EXPECT_EQ(message_client.Exchange(
                EncodeMessageLine({.cmd = "LogIn", .user_info = UserInfo("kim")}) + "\r\n"),
            EncodeMessageLine({.cmd = "LogInRefused"}));
  OtherAddressSocket database_client(system_.Installation().Port());
  const std::string reply = database_client.Exchange(RequestLine("DBUseIsam", "noSuchOp", ""));
  EXPECT_NE(reply.find("ErrorDb"), std::string::npos) << reply;
}

}  // namespace
}  // namespace qmx::testing
