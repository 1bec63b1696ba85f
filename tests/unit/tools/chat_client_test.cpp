/*
 * Checks the chat tool's parsing and wording without opening a connection. The first two tests
 * turn command-line arguments into ChatOptions, with the Korean texts taken to code page 949, or
 * into a UsageError. The next one hands such options to the request builders and compares fields
 * and encoded lines. The last two go the other way: a received notice becomes one line of UTF-8
 * text, and RefusalReason decides whether it turns a login down.
 */
#include "tools/chat_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "common/codepage.h"
#include "tools/qmxc_options.h"

namespace qmx {
namespace {

using namespace std::chrono_literals;

ChatOptions Parse(std::vector<std::string_view> arguments) {
  return ParseChatArguments(arguments);
}

TEST(ToolsChatOptions, WhisperTakesItsTextsToCodePage949) {
  // The user name stands between the options, so position does not matter for it. The bare \n in
  // the text must come out as \r\n, and the 0.5 given in seconds as 500 ms.
  const ChatOptions options = Parse(
      {"--port", "6800", "김변호사", "--say", "첫 줄\n둘째 줄", "--to", "lee", "--listen", "0.5"});
  EXPECT_EQ(options.port, 6800);
  EXPECT_EQ(options.host, "127.0.0.1");
  EXPECT_EQ(options.user, Ko("김변호사"));
  EXPECT_EQ(options.say, Ko("첫 줄\r\n둘째 줄"));
  EXPECT_EQ(options.to, "lee");
  EXPECT_EQ(options.listen, 500ms);

  const ChatOptions plain = Parse({"kim"});
  EXPECT_FALSE(plain.port || plain.say || plain.to || plain.listen);
  // Help wins over the rest: neither the missing user name nor the unknown option after it may
  // throw.
  EXPECT_TRUE(Parse({"--say", "x", "--help", "--bogus"}).help);
}

TEST(ToolsChatOptions, RefusesWhatCannotBeSent) {
  // Besides malformed numbers and options, this holds the rules between arguments: exactly one
  // user name, and --to only together with --say. The last two texts fail for different reasons:
  // \xff is not UTF-8, while the emoji is valid UTF-8 but has no form in code page 949.
  const std::vector<std::vector<std::string_view>> bad = {
      {},
      {"kim", "lee"},
      {"kim", "--to", "lee"},
      {"kim", "--port", "0"},
      {"kim", "--port", "6711x"},
      {"kim", "--listen", "-1"},
      {"kim", "--listen", "86401"},
      {"kim", "--say"},
      {"kim", "--bogus", "x"},
      {"kim\nlee"},
      {"kim", "--say", "hi", "--to", ""},
      {"kim", "--say", "\xff"},
      {"kim", "--say", "😀"},
  };
  for (const auto& arguments : bad) {
    EXPECT_THROW(Parse(arguments), UsageError) << ::testing::PrintToString(arguments);
  }
}

TEST(ToolsChatRequests, CarryTheFieldListsTheServerReads) {
  ChatOptions options = Parse({"kim", "--say", "안녕?"});
  // Only the command and the user info appear; parts left empty add no field to the line.
  EXPECT_EQ(EncodeMessageLine(LogInRequest(options.user)),
            "?&Cmd=#LogIn#&UserInfo=#UserId=kim\x03#?");
  EXPECT_EQ(ChatRequest(options, "17"), (MessageParts{.cmd = "GroupChat",
                                                      .user_info = "UserId=kim\r\n",
                                                      .other_info = "GroupId=myGroupAll\r\n",
                                                      .chat_id = "17",
                                                      .data = Ko("안녕?")}));
  // The same options with a recipient turn the group message into a whisper. The group stays in
  // other_info and the recipient's UserId follows it, in that order.
  options.to = "lee";
  const MessageParts whisper = ChatRequest(options, "18");
  EXPECT_EQ(whisper.cmd, "WhisperChat");
  EXPECT_EQ(whisper.other_info, "GroupId=myGroupAll\r\nUserId=lee\r\n");
  EXPECT_EQ(EncodeMessageLine(LogOutRequest()), "?&Cmd=#LogOut#?");
}

TEST(ToolsChatNotices, OneReadableLineEach) {
  const std::string directory = "GroupId1=myGroupAll\r\nUserId1=kim\r\nNickName1=" + Ko("김") +
                                "\r\nGroupId2=myGroupAll\r\nUserId2=" + Ko("이대리") +
                                "\r\nfirm_name=Firm\r\nnCnt=2\r\n";
  // Notices carry code page 949, the expected texts are UTF-8. Control characters must come out
  // escaped, so a line break inside a message cannot split the line and an ESC byte reaches the
  // terminal as the four characters \x1B. The users= list shows the UserId entries, not the
  // nicknames.
  const struct {
    MessageParts notice;
    std::string text;
  } cases[] = {
      {{.cmd = "LogIn", .other_info = "kim%%", .data = directory},
       "LogIn online=kim%% users=kim,이대리"},
      {{.cmd = "LogIn"}, "LogIn online= users="},
      // A count beyond the entries names nobody more.
      {{.cmd = "LogIn", .data = "UserId1=kim\r\nnCnt=2000000000\r\n"}, "LogIn online= users=kim"},
      {{.cmd = "OtherLogIn", .other_info = "kim", .data = directory}, "OtherLogIn kim"},
      {{.cmd = "OtherLogOut", .other_info = Ko("이대리")}, "OtherLogOut 이대리"},
      {{.cmd = "GroupChat",
        .user_info = "myGroupAll",
        .other_info = "kim",
        .chat_id = "5",
        .data = Ko("점심\r\n먹자")},
       "GroupChat from kim: 점심\\r\\n먹자"},
      {{.cmd = "WhisperChat", .other_info = "kim", .data = "\x1b[2Jhi"},
       "WhisperChat from kim: \\x1B[2Jhi"},
      {{.cmd = "PrivateChat", .user_info = "lee%park%kim", .other_info = "kim", .data = "x"},
       "PrivateChat from kim: x"},
      {{.cmd = "newNote", .other_info = "kim"}, "newNote kim"},
      {{.cmd = "TimeMessage", .user_info = "2026-12-16 09:00"}, "TimeMessage 2026-12-16 09:00"},
      {{.cmd = "ServerStop", .other_info = "kim"}, "ServerStop"},
      {{.cmd = "Duplicate"}, "Duplicate (this user has logged in on another connection)"},
      {{.cmd = "LogOut"}, "LogOut"},
  };
  for (const auto& [notice, text] : cases) {
    EXPECT_EQ(NoticeText(notice), text) << notice.cmd;
    // ServerStop is in this table with a name in other_info and counts as an ordinary notice; the
    // bare ServerStop in the next test is a refusal. The command alone therefore does not decide.
    EXPECT_FALSE(RefusalReason(notice)) << notice.cmd;
  }
}

TEST(ToolsChatNotices, RefusalsOfTheLoginSayWhy) {
  for (std::string_view command : {"Loading", "TarvoError", "ServerStop", "SvUpdate", "DBNone",
                                   "DBCreateError", "LogInRefused"}) {
    const MessageParts notice{.cmd = std::string(command)};
    const auto reason = RefusalReason(notice);
    // Has to be an ASSERT: the next step dereferences the reason, which is undefined when it is
    // empty.
    ASSERT_TRUE(reason) << command;
    const std::string text = RefusalText(notice, *reason);
    EXPECT_TRUE(text.starts_with(std::string(command) + " (login refused: ")) << text;
  }
  EXPECT_EQ(RefusalText({.cmd = "Loading"}, *RefusalReason({.cmd = "Loading"})),
            "Loading (login refused: the server is still starting; try again in a moment)");
  EXPECT_FALSE(RefusalReason({.cmd = "OK"}));
}

}  // namespace
}  // namespace qmx
