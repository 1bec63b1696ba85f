/*
 * Drives LogIn, adLogIn, LogOut and LogClosed over real connections and checks three things: the
 * answer to the asking client, the notices to the others, and the ids and tags left in the
 * connection list. A known user is answered at once; an unknown one makes the port ask the
 * database link, and the test plays the main thread by calling HandleReply on the recorded
 * requester. Expected online lists follow the order of connecting, so the order of the Connect
 * calls matters. Notices left unread would turn up in later checks, which is why set-up code
 * drains them.
 */
#include <gtest/gtest.h>

#include "common/notice.h"
#include "message_port_harness.h"
#include "test_support.h"

namespace qmx::sv::test {
namespace {

using MessageLogInTest = MessagePortTest;

TEST_F(MessageLogInTest, ConnectionsAreCountedAsTheyComeAndGo) {
  // Each change is reported after the list's lock is let go, so the test
  // waits for one report before it makes the next change.
  std::vector<std::unique_ptr<TestClient>> connections;
  for (size_t reports = 1; reports <= 2; ++reports) {
    connections.push_back(Connect());
    ASSERT_TRUE(WaitFor([&] { return Counts().size() == reports; }));
  }
  connections.front().reset();
  WaitForCount(1);
  ASSERT_TRUE(WaitFor([&] { return Counts().size() == 3; }));
  EXPECT_EQ(Counts(), (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(Records(), (std::vector<std::pair<std::string, std::string>>{{"", ""}}));
}

// The refusal is a notice whose command is the state's name, with the other parts empty. One
// connection asks in all the states, so a refusal must leave it open and still without an id.
TEST_F(MessageLogInTest, LogInIsRefusedWithTheStateNameInEveryOtherState) {
  directory_.Refresh(DirectoryReply({"u1"}));
  auto other = Connect();
  auto asking = Connect();
  for (std::string_view state : {kStateLoading, kStateTarvoError, kStateServerStop, kStateSvUpdate,
                                 kStateDbNone, kStateDbCreateError}) {
    SCOPED_TRACE(state);
    state_.Set(state);
    asking->Send({.cmd = "LogIn", .user_info = UserInfo("u1")});
    EXPECT_EQ(asking->Next(), (MessageParts{.cmd = std::string(state)}));
    other->ExpectSilence();
    EXPECT_TRUE(db_.Requests().empty());
    EXPECT_EQ(Records().back(), (std::pair<std::string, std::string>{"", ""}));
  }
}

TEST_F(MessageLogInTest, FirstLoginHasNoOnlineList) {
  directory_.Refresh(DirectoryReply({"u1", "u2"}));
  auto client = Connect();
  client->Send({.cmd = "LogIn", .user_info = UserInfo("u1")});
  EXPECT_EQ(client->Next(),
            (MessageParts{.cmd = "LogIn", .data = AsReceived(directory_.DirectoryText("u1"))}));
  EXPECT_EQ(Records(), (std::vector<std::pair<std::string, std::string>>{{"u1", "u1"}}));
  // The binding is given the address of the socket's peer, which is loopback for these clients.
  EXPECT_EQ(binding_.AskedPeer(), "127.0.0.1");
}

TEST_F(MessageLogInTest, KnownUserIsAnnouncedToEveryOtherConnection) {
  directory_.Refresh(DirectoryReply({"u1", "u2", "u3"}));
  auto first = Connect();
  LogIn(*first, "u2");
  auto anonymous = Connect();
  auto third = Connect();
  LogIn(*third, "u3");
  Drain({first.get(), anonymous.get()});

  // The online list has the id of each other connection followed by "%", in list order: "u2%",
  // then "%" for the one without a login, then "u3%". The others get no directory text, since u1
  // was already in the directory.
  auto asking = Connect();
  asking->Send({.cmd = "LogIn", .user_info = UserInfo("u1")});
  EXPECT_EQ(asking->Next(), (MessageParts{.cmd = "LogIn",
                                          .other_info = "u2%%u3%",
                                          .data = AsReceived(directory_.DirectoryText("u1"))}));
  for (TestClient* other : {first.get(), anonymous.get(), third.get()}) {
    EXPECT_EQ(other->Next(), (MessageParts{.cmd = "OtherLogIn", .other_info = "u1"}));
    other->ExpectSilence();
  }
}

TEST_F(MessageLogInTest, SameUserAgainTellsTheOlderConnectionsDuplicate) {
  directory_.Refresh(DirectoryReply({"u1", "u2"}));
  auto other = Connect();
  LogIn(*other, "u2");
  std::vector<std::unique_ptr<TestClient>> mine;
  // Each round adds a connection for u1, and all its older ones are told again: by the third login
  // the first has heard Duplicate twice. The online list stays "u2%" because the user's own
  // connections are left out, and they get no OtherLogIn either.
  for (int i = 0; i < 3; ++i) {
    mine.push_back(Connect());
    mine.back()->Send({.cmd = "LogIn", .user_info = UserInfo("u1")});
    EXPECT_EQ(mine.back()->Next(),
              (MessageParts{.cmd = "LogIn",
                            .other_info = "u2%",
                            .data = AsReceived(directory_.DirectoryText("u1"))}));
    for (size_t older = 0; older + 1 < mine.size(); ++older) {
      EXPECT_EQ(mine[older]->NextCmd(), "Duplicate");
    }
    EXPECT_EQ(other->Next(), (MessageParts{.cmd = "OtherLogIn", .other_info = "u1"}));
  }
  for (const auto& client : mine) client->ExpectSilence();
  EXPECT_EQ(Records(), (std::vector<std::pair<std::string, std::string>>{
                           {"u2", "u2"}, {"u1", "u1"}, {"u1", "u1"}, {"u1", "u1"}}));
}

TEST_F(MessageLogInTest, LoginCommandIgnoresLetterCase) {
  directory_.Refresh(DirectoryReply({"u1"}));
  auto client = Connect();
  // Written by hand to keep the spaces and small letters in the command; the value is escaped as
  // Send would do it.
  client->SendRaw("?&Cmd=# login #&UserInfo=#" + EscapeValue(UserInfo("u1")) + "#?");
  EXPECT_EQ(client->NextCmd(), "LogIn");
}

TEST_F(MessageLogInTest, UserIdIsStoredAsItsFirstHundredBytes) {
  const std::string long_id(120, 'a');
  const std::string stored(100, 'a');
  // The directory knows only the cut id. A lookup by the full 120 bytes would find no user and
  // wait for a database reply that this test does not give.
  directory_.Refresh(DirectoryReply({stored}));
  auto client = Connect();
  client->Send({.cmd = "LogIn", .user_info = UserInfo(long_id)});
  EXPECT_EQ(client->NextCmd(), "LogIn");
  EXPECT_EQ(Records(), (std::vector<std::pair<std::string, std::string>>{{stored, stored}}));
}

TEST_F(MessageLogInTest, BindingRefusalChangesNothingAndTellsNobody) {
  directory_.Refresh(DirectoryReply({"u1"}));
  binding_.Refuse("u1");
  auto other = Connect();
  auto asking = Connect();
  // LogIn takes the id inside a field list, adLogIn takes it bare. Both go over the same
  // connection, so the first refusal must not close it.
  for (const MessageParts& request : {MessageParts{.cmd = "LogIn", .user_info = UserInfo("u1")},
                                      MessageParts{.cmd = "adLogIn", .user_info = "u1"}}) {
    SCOPED_TRACE(request.cmd);
    asking->Send(request);
    EXPECT_EQ(asking->Next(), (MessageParts{.cmd = std::string(kLogInRefused)}));
    other->ExpectSilence();
  }
  EXPECT_EQ(Records(), (std::vector<std::pair<std::string, std::string>>{{"", ""}, {"", ""}}));
}

TEST_F(MessageLogInTest, MalformedAndUnknownLinesAreDroppedAndTheConnectionReadsOn) {
  directory_.Refresh(DirectoryReply({"u1"}));
  auto client = Connect();
  // This line lacks the opening "?", the next one the closing "?".
  client->SendRaw("&Cmd=#LogIn#&UserInfo=#" + EscapeValue(UserInfo("u1")) + "#?");
  client->SendRaw("?&Cmd=#LogIn#&UserInfo=#" + EscapeValue(UserInfo("u1")) + "#");
  client->Send({.cmd = "NoSuchCommand"});
  client->Send({.cmd = "getAllUserStrings", .user_info = UserInfo("u1")});
  // Past the line bound: dropped whole, and the next line is read afresh.
  client->Send({.cmd = "LogIn", .user_info = UserInfo("u1"), .data = std::string(300 * 1024, 'x')});
  // One check covers all the lines above, as none may be answered. The login after it shows that
  // the connection is still being read.
  client->ExpectSilence();
  LogIn(*client, "u1");
}

// A user who is not in the directory: the login waits for DsQMX's answer.
class MessageNewUserTest : public MessagePortTest {
 protected:
  // The list order is known, anonymous, asking. The constructor does not wait for the last login
  // to be handled, so tests go through Pending first.
  MessageNewUserTest() {
    directory_.Refresh(DirectoryReply({"u2"}));
    known_ = Connect();
    LogIn(*known_, "u2");
    anonymous_ = Connect();
    asking_ = Connect();
    asking_->Send({.cmd = "LogIn", .user_info = UserInfo("n1")});
  }
  // The pending request, once the connection thread has made it.
  RecordingDbLink::Request Pending() {
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; without
    // a request, at(0) throws instead. The link keeps what it recorded, so repeated calls return
    // the same request.
    EXPECT_TRUE(WaitFor([&] { return db_.Requests().size() == 1; }));
    return db_.Requests().at(0);
  }
  void ExpectSilenceEverywhere() {
    for (TestClient* client : {known_.get(), anonymous_.get(), asking_.get()}) {
      client->ExpectSilence();
    }
  }

  std::unique_ptr<TestClient> known_, anonymous_, asking_;
};

TEST_F(MessageNewUserTest, AsksDsQmxForTheDirectory) {
  const RecordingDbLink::Request request = Pending();
  EXPECT_EQ(request.cmd, "DBUse");
  EXPECT_EQ(request.proc, "getAllUserStrings");
  EXPECT_EQ(request.fields.Lines(), (std::vector<std::string>{"Firm=-1", "UserId=n1"}));
  ExpectSilenceEverywhere();
}

TEST_F(MessageNewUserTest, RefreshedLoginGivesEveryRecipientItsOwnDirectoryText) {
  // The reply first brings the directory from one entry to two, and the notices are built from the
  // new state. Each carries the text made for its own recipient, with an empty id for the
  // connection without a login.
  ASSERT_TRUE(Pending().requester->HandleReply("getAllUserStrings", DirectoryReply({"n1", "u2"})));
  EXPECT_EQ(directory_.Entries().size(), 2u);
  EXPECT_EQ(known_->Next(), (MessageParts{.cmd = "OtherLogIn",
                                          .other_info = "n1",
                                          .data = AsReceived(directory_.DirectoryText("u2"))}));
  EXPECT_EQ(anonymous_->Next(), (MessageParts{.cmd = "OtherLogIn",
                                              .other_info = "n1",
                                              .data = AsReceived(directory_.DirectoryText(""))}));
  EXPECT_EQ(asking_->Next(), (MessageParts{.cmd = "LogIn",
                                           .other_info = "u2%%",
                                           .data = AsReceived(directory_.DirectoryText("n1"))}));
  // The expected texts above come from the directory itself, so this line makes sure that they
  // really contain the new user.
  EXPECT_NE(directory_.DirectoryText("u2").find("UserId1=n1"), std::string::npos);
}

// The state is looked at again when the reply arrives. The directory takes the new entries all the
// same, but the login ends with the state's name and nobody hears of it.
TEST_F(MessageNewUserTest, StateChangedMeanwhileIsAnsweredAfterTheRefresh) {
  const RecordingDbLink::Request request = Pending();
  state_.Set(kStateServerStop);
  ASSERT_TRUE(request.requester->HandleReply("getAllUserStrings", DirectoryReply({"n1", "u2"})));
  EXPECT_EQ(directory_.Entries().size(), 2u);
  EXPECT_EQ(asking_->Next(), (MessageParts{.cmd = "ServerStop"}));
  ExpectSilenceEverywhere();
}

TEST_F(MessageNewUserTest, FailedRequestEndsTheLoginSilently) {
  // Both failures go to the same requester. Pending insists on exactly one request, so the first
  // failure must not have caused a second one.
  for (std::string_view failure : {"ErrorDb", "Error"}) {
    SCOPED_TRACE(failure);
    auto recorder = std::make_shared<RecordingNotice>();
    ScopedNotice scoped(recorder);
    ASSERT_TRUE(Pending().requester->HandleReply(failure, FieldList()));
    ASSERT_EQ(recorder->Shown().size(), 1u);
    EXPECT_EQ(recorder->Shown()[0].first, "Tarvo");
    EXPECT_EQ(directory_.Entries().size(), 1u);
    ExpectSilenceEverywhere();
  }
}

TEST_F(MessageNewUserTest, ClosedConnectionIsNotAnnounced) {
  const RecordingDbLink::Request request = Pending();
  asking_.reset();
  // The port must have dropped the connection before the reply comes. The recorded request still
  // holds its requester, so the reply can be handled and refreshes the directory.
  WaitForCount(2);
  ASSERT_TRUE(request.requester->HandleReply("getAllUserStrings", DirectoryReply({"n1", "u2"})));
  EXPECT_EQ(directory_.Entries().size(), 2u);
  known_->ExpectSilence();
  anonymous_->ExpectSilence();
}

using MessageAdLogInTest = MessagePortTest;

TEST_F(MessageAdLogInTest, AnswersWithLocalDbAndCreationFailure) {
  qmx::test::ScopedSettingsFile settings;
  struct Case {
    std::string_view state;
    bool local_db;
    std::optional<MessageParts> answer;  // nothing: refused with the state's name
  };
  // user_info is "-1" when LocalDB is True and other_info is "-1" in the creation error state;
  // otherwise they are "0". Unlike LogIn, this command is accepted without a database and after a
  // failed creation.
  const Case cases[] = {
      {kStateOk, false, MessageParts{.cmd = "adLogIn", .user_info = "0", .other_info = "0"}},
      {kStateDbNone, true, MessageParts{.cmd = "adLogIn", .user_info = "-1", .other_info = "0"}},
      {kStateDbCreateError, false,
       MessageParts{.cmd = "adLogIn", .user_info = "0", .other_info = "-1"}},
      {kStateLoading, true, std::nullopt},
  };
  auto other = Connect();
  std::vector<std::unique_ptr<TestClient>> connections;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    // Rewritten for each case while the port keeps running, so the setting has to be read at the
    // login.
    settings.Write(std::string("[QMB]\nLocalDB=") + (c.local_db ? "True" : "False") + "\n");
    state_.Set(c.state);
    connections.push_back(Connect());
    TestClient* asking = connections.back().get();
    asking->Send({.cmd = "adLogIn", .user_info = "admin" + std::string(c.state)});
    EXPECT_EQ(asking->Next(), c.answer.value_or(MessageParts{.cmd = std::string(c.state)}));
    other->ExpectSilence();
    EXPECT_EQ(Records().back().first, c.answer ? "admin" + std::string(c.state) : "");
  }
}

TEST_F(MessageAdLogInTest, RepeatedLoginTagsTheReplacedConnectionAndTellsIt) {
  qmx::test::ScopedSettingsFile settings;
  settings.Write("[QMB]\n");
  std::vector<std::unique_ptr<TestClient>> connections;
  // Each row: the tags after one more connection has logged in as "ad",
  // and which one was told Duplicate.
  struct Step {
    std::vector<std::string> tags;
    std::optional<size_t> duplicate;
  };
  // With each login the tags of the older connections flip between "ad" and "Dup_ad", and the new
  // one starts as "ad". Only the connection just before the new one is told: at the fourth login
  // the first also turns into "Dup_ad", but hears nothing.
  const Step steps[] = {
      {{"ad"}, std::nullopt},
      {{"Dup_ad", "ad"}, 0},
      {{"ad", "Dup_ad", "ad"}, 1},
      {{"Dup_ad", "ad", "Dup_ad", "ad"}, 2},
  };
  for (const Step& step : steps) {
    connections.push_back(Connect());
    connections.back()->Send({.cmd = "adLogIn", .user_info = "ad"});
    EXPECT_EQ(connections.back()->NextCmd(), "adLogIn");
    std::vector<std::string> tags;
    for (const auto& [id, tag] : Records()) tags.push_back(tag);
    EXPECT_EQ(tags, step.tags);
    for (size_t i = 0; i + 1 < connections.size(); ++i) {
      if (step.duplicate == i) {
        EXPECT_EQ(connections[i]->NextCmd(), "Duplicate");
      } else {
        connections[i]->ExpectSilence();
      }
    }
  }
}

class MessageLogOutTest : public MessagePortTest {
 protected:
  MessageLogOutTest() {
    directory_.Refresh(DirectoryReply({"u1", "u2"}));
    mine_ = Connect();
    LogIn(*mine_, "u1");
    mine_again_ = Connect();
    LogIn(*mine_again_, "u1");
    theirs_ = Connect();
    LogIn(*theirs_, "u2");
    anonymous_ = Connect();
    anonymous_again_ = Connect();
    // The later logins left Duplicate and OtherLogIn notices on the earlier connections.
    // anonymous_again_ connected after the last login, so nothing is waiting for it.
    Drain({mine_.get(), mine_again_.get(), theirs_.get(), anonymous_.get()});
  }
  std::unique_ptr<TestClient> mine_, mine_again_, theirs_, anonymous_, anonymous_again_;
};

// The sender gets its own command back, like the user's other connection. Logging out does not
// clear the id, so the second command finds the same user, and the record checked at the end is
// still "u1".
TEST_F(MessageLogOutTest, UserConnectionsGetTheCommandAndOthersOtherLogOut) {
  for (std::string_view command : {"LogOut", "LogClosed"}) {
    SCOPED_TRACE(command);
    mine_again_->Send({.cmd = std::string(command)});
    for (TestClient* own : {mine_.get(), mine_again_.get()}) {
      EXPECT_EQ(own->Next(), (MessageParts{.cmd = std::string(command)}));
    }
    for (TestClient* other : {theirs_.get(), anonymous_.get(), anonymous_again_.get()}) {
      EXPECT_EQ(other->Next(), (MessageParts{.cmd = "OtherLogOut", .other_info = "u1"}));
    }
  }
  EXPECT_EQ(Records()[1], (std::pair<std::string, std::string>{"u1", "u1"}));
}

// The empty id is matched like a user's: both connections without a login count as the same user
// and get LogOut, while the logged-in ones get OtherLogOut with no id.
TEST_F(MessageLogOutTest, FromAConnectionThatNeverLoggedIn) {
  anonymous_->Send({.cmd = "LogOut"});
  for (TestClient* anonymous : {anonymous_.get(), anonymous_again_.get()}) {
    EXPECT_EQ(anonymous->Next(), (MessageParts{.cmd = "LogOut"}));
  }
  for (TestClient* user : {mine_.get(), mine_again_.get(), theirs_.get()}) {
    EXPECT_EQ(user->Next(), (MessageParts{.cmd = "OtherLogOut"}));
  }
}

}  // namespace
}  // namespace qmx::sv::test
