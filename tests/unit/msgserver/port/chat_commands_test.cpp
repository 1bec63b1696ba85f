/*
 * Sends chat, note, time, stop and warning commands through a real message port and compares who
 * is told what. MessageRelayTest brings up six connections in a fixed order and reads the login
 * notices away, so a test body starts with nothing pending. A test then sends a line from a named
 * connection, or hands a reply straight to the shared request handler, and names the receivers and
 * the notice they should get. MessageSlowClientTest lowers the queue bound and lets one client
 * stop reading while the relay goes on.
 */
#include <gtest/gtest.h>

#include <map>

#include "common/codepage.h"
#include "common/notice.h"
#include "message_port_harness.h"
#include "msgserver/server_texts.h"

namespace qmx::sv::test {
namespace {

// Four users online: the sender "u1" on two connections, "u2" on two, "u3"
// on one, and one connection that never logged in.
class MessageRelayTest : public MessagePortTest {
 protected:
  // Connect returns once the port has listed the connection, so the list keeps the order of
  // kConnections. Each login is announced to connections already open, hence the drain at the end.
  MessageRelayTest() {
    directory_.Refresh(DirectoryReply({"u1", "u2", "u3"}));
    for (const auto& [name, id] : kConnections) {
      clients_by_name_[name] = Connect();
      if (!id.empty()) LogIn(*clients_by_name_[name], id);
    }
    for (auto& [name, client] : clients_by_name_) Drain({client.get()});
  }

  TestClient& Client(const std::string& name) { return *clients_by_name_.at(name); }

  // Exactly the named connections receive `expected`; the others nothing.
  void ExpectReceivers(const std::set<std::string>& receivers, const MessageParts& expected) {
    // Takes one notice from each named connection, which leaves it ready for the next case of a
    // looping test. Without receivers `expected` is not looked at, so its value does not matter.
    for (auto& [name, client] : clients_by_name_) {
      SCOPED_TRACE(name);
      if (receivers.contains(name)) {
        EXPECT_EQ(client->Next(), expected);
      }
    }
    // One wait for all: whatever else was sent has arrived by then.
    std::this_thread::sleep_for(200ms);
    for (auto& [name, client] : clients_by_name_) {
      SCOPED_TRACE(name);
      client->ExpectSilence(1ms);
    }
  }

  // A relayed notice turns the request round: the request has the sender in user_info and the
  // destination in other_info, the notice has the bare sender id in other_info. Chat id and data
  // come back unchanged.
  static MessageParts Chat(std::string cmd, std::string user_info, std::string other_info) {
    return {.cmd = std::move(cmd),
            .user_info = std::move(user_info),
            .other_info = std::move(other_info),
            .chat_id = std::string(kChatId),
            .data = std::string(kData)};
  }

  // "#", "?" and line breaks travel escaped; at the very ends the trim of
  // the line's values would take them.
  static constexpr std::string_view kChatId = "c#1?2";
  static constexpr std::string_view kData = "line one\r\nline #2? end";

  // In the order in which they connect and log in.
  const std::vector<std::pair<std::string, std::string>> kConnections = {
      {"sender", "u1"}, {"second", "u2"},       {"anonymous", ""},
      {"third", "u3"},  {"second_again", "u2"}, {"sender_again", "u1"}};
  std::map<std::string, std::unique_ptr<TestClient>> clients_by_name_;
};

std::string GroupInfo(std::string_view group, std::string_view user = "") {
  FieldList fields;
  fields.Set("GroupId", group);
  fields.Set("UserId", user);
  return fields.Text();
}

TEST_F(MessageRelayTest, GroupChatReachesTheOtherMembersOnEveryConnection) {
  Client("sender").Send({.cmd = "GroupChat",
                         .user_info = UserInfo("u1"),
                         .other_info = GroupInfo(kGroupAll),
                         .chat_id = std::string(kChatId),
                         .data = std::string(kData)});
  ExpectReceivers({"second", "second_again", "third"},
                  Chat("GroupChat", std::string(kGroupAll), "u1"));
}

TEST_F(MessageRelayTest, GroupChatToAnotherGroupReachesNobody) {
  Client("sender").Send({.cmd = "GroupChat",
                         .user_info = UserInfo("u1"),
                         .other_info = GroupInfo("team"),
                         .data = std::string(kData)});
  ExpectReceivers({}, {});
}

// "u2" has two connections, "second" and "second_again"; the one listed first gets the whisper,
// whereas a group chat goes to both.
TEST_F(MessageRelayTest, WhisperReachesOnlyTheAddresseesOlderConnection) {
  Client("sender").Send({.cmd = "WhisperChat",
                         .user_info = UserInfo("u1"),
                         .other_info = GroupInfo(kGroupAll, "u2"),
                         .chat_id = std::string(kChatId),
                         .data = std::string(kData)});
  ExpectReceivers({"second"}, Chat("WhisperChat", std::string(kGroupAll), "u1"));
}

TEST_F(MessageRelayTest, PrivateChatByParticipants) {
  struct Case {
    std::string participants;
    std::set<std::string> receivers;
    std::string user_info;
  };
  // With u3 as the only other participant, "u1%u3" arrives with just the sender "u1" in user_info.
  // Otherwise the sent text comes back with "%u1" appended, so "u3%" becomes "u3%%u1". The
  // sender's own connections are left out even when the list spells the id "U1".
  const Case cases[] = {
      {"u1", {}, ""},
      {"u1%u3", {"third"}, "u1"},
      // A single participant is compared exactly.
      {"u1%U3", {}, ""},
      {"U1%u2%u3", {"second", "second_again", "third"}, "U1%u2%u3%u1"},
      // An empty piece names the connections that never logged in.
      {"u1%u3%%u2", {"second", "second_again", "third", "anonymous"}, "u1%u3%%u2%u1"},
      {"u3%", {"third", "anonymous"}, "u3%%u1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.participants);
    Client("sender").Send({.cmd = "PrivateChat",
                           .user_info = UserInfo("u1"),
                           .other_info = UserInfo(c.participants),
                           .chat_id = std::string(kChatId),
                           .data = std::string(kData)});
    ExpectReceivers(c.receivers, Chat("PrivateChat", c.user_info, "u1"));
  }
}

TEST_F(MessageRelayTest, NoteReachesEveryConnectionOfTheListedUsers) {
  const std::string note = "note from u1";
  // No list means no recipients at all, not the connections with an empty id. The note travels in
  // user_info but arrives in other_info.
  Client("sender").Send({.cmd = "newNote", .user_info = note});
  ExpectReceivers({}, {});
  Client("sender").Send({.cmd = "newNote", .user_info = note, .other_info = "U2%u3"});
  ExpectReceivers({"second", "second_again", "third"}, {.cmd = "newNote", .other_info = note});
}

TEST_F(MessageRelayTest, TimeMessageReachesTheListedUsersIgnoringCase) {
  // The ids are bare lines without a key, and they count on either side of the scTime line. A
  // reply holding only the time has no recipients.
  FieldList reply;
  reply.AddLine("U2");
  reply.Set("scTime", "2026-12-15 10:05");
  reply.AddLine("u3");
  ASSERT_TRUE(requests_->HandleReply("getTimeMessage", reply));
  ExpectReceivers({"second", "second_again", "third"},
                  {.cmd = "TimeMessage", .user_info = "2026-12-15 10:05"});

  FieldList time_only;
  time_only.Set("scTime", "2026-12-15 10:10");
  ASSERT_TRUE(requests_->HandleReply("getTimeMessage", time_only));
  ExpectReceivers({}, {});
}

TEST_F(MessageRelayTest, ServerStopCarriesEachRecipientsOwnId) {
  requests_->SendServerStop();
  for (const auto& [name, id] : kConnections) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Client(name).Next(), (MessageParts{.cmd = "ServerStop", .other_info = id}));
  }
}

TEST_F(MessageRelayTest, WarningsAreShownOnTheServerAndAnsweredWithSilence) {
  struct Case {
    std::string command;
    std::string_view title;
    std::string_view text;
  };
  const Case cases[] = {
      {"UnSaved", kProgramTitle, kTextUnSaved},
      {"ErrorDb", kProgramTitle, kTextErrorDbCommand},
      {"Error", kTitleTarvo, kTextErrorReply},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    auto recorder = std::make_shared<RecordingNotice>();
    ScopedNotice scoped(recorder);
    Client("anonymous").Send({.cmd = c.command});
    // The wait inside this call also gives the port time to handle the command before the recorder
    // is read.
    ExpectReceivers({}, {});
    EXPECT_EQ(
        recorder->Shown(),
        (std::vector<std::pair<std::string, std::string>>{{std::string(c.title), Ko(c.text)}}));
  }
}

TEST_F(MessageRelayTest, DbCreateIsPassedOnWithoutAnswer) {
  Client("anonymous").Send({.cmd = "dbcreate"});
  ExpectReceivers({}, {});
  EXPECT_TRUE(database_created_);
}

// A connection that stops reading is left behind: the others are served and
// it is disconnected once its queue passes the bound.
class MessageSlowClientTest : public MessagePortTest {
 protected:
  // Static because it is passed to the base constructor before this object's members exist. A
  // single message of the test, 100 KiB, already exceeds these 64 KiB, yet a client that keeps
  // reading must get it.
  static constexpr size_t kQueueLimit = 64 * 1024;
  MessageSlowClientTest() : MessagePortTest(kQueueLimit) {}
};

TEST_F(MessageSlowClientTest, GroupChatGoesOnWhileTheSilentReaderIsDropped) {
  directory_.Refresh(DirectoryReply({"u1", "u2", "u3"}));
  auto sender = Connect();
  LogIn(*sender, "u1");
  auto reader = Connect();
  LogIn(*reader, "u2");
  auto silent = Connect(4096);
  LogIn(*silent, "u3");
  Drain({sender.get(), reader.get()});

  const std::string data(100 * 1024, 'x');
  // Far more than the socket buffers and the queue hold together.
  constexpr int kMessages = 200;
  // Reading each message before sending the next keeps the reader's backlog to one, while about 20
  // MB head for the silent client. If that client held up the relay, Next would give up after five
  // seconds and end the test.
  for (int i = 0; i < kMessages; ++i) {
    sender->Send({.cmd = "GroupChat",
                  .user_info = UserInfo("u1"),
                  .other_info = GroupInfo(kGroupAll),
                  .chat_id = std::to_string(i),
                  .data = data});
    std::optional<MessageParts> received = reader->Next();
    ASSERT_TRUE(received);
    EXPECT_EQ(received->chat_id, std::to_string(i));
  }
  WaitForCount(2);
  EXPECT_EQ(Records(),
            (std::vector<std::pair<std::string, std::string>>{{"u1", "u1"}, {"u2", "u2"}}));
}

}  // namespace
}  // namespace qmx::sv::test
