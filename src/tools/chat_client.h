// qmx-chat: the chat side of a desktop client on the command line. It logs in
// to the message server (SvQMX), prints every notice it receives, may send
// one group message or whisper, and logs out. Texts are UTF-8 on the terminal
// and code page 949 on the wire.
#pragma once

#include <atomic>
#include <chrono>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/wire_codec.h"

namespace qmx {

inline constexpr int kChatDone = 0;
inline constexpr int kChatRefused = 1;       // the server did not accept the login
inline constexpr int kChatNoConnection = 2;  // no connection, or it ended early
inline constexpr int kChatUsage = 64;

struct ChatOptions {
  bool help = false;
  std::string host = "127.0.0.1";
  std::optional<int> port;  // none: the setting SvPort
  std::string user;         // code page 949, as every text below
  // The message to send once logged in; line breaks are CR LF.
  std::optional<std::string> say;
  // The addressee of a whisper; none: the message goes to the whole office.
  std::optional<std::string> to;
  // How long to listen once logged in; none: until interrupted.
  std::optional<std::chrono::milliseconds> listen;
};

// `arguments` come without the program's name. Stops at --help with only
// `help` set. Throws UsageError (tools/qmxc_options.h).
ChatOptions ParseChatArguments(std::span<const std::string_view> arguments);

// The requests the client sends.
MessageParts LogInRequest(std::string_view user);
// A GroupChat to the whole office, or a WhisperChat to `options.to`.
MessageParts ChatRequest(const ChatOptions& options, std::string_view chat_id);
MessageParts LogOutRequest();

// Why the server refused a login, when `notice` is such an answer: the
// server's state, or the refusal of the login binding. Only the answer to
// the client's own login can be one.
std::optional<std::string_view> RefusalReason(const MessageParts& notice);

// One UTF-8 line for the terminal; control characters are shown escaped, so
// that another user's text cannot steer the terminal.
std::string NoticeText(const MessageParts& notice);
std::string RefusalText(const MessageParts& notice, std::string_view reason);

// The whole session over TCP; notices go to `out`, complaints to `err`. Ends
// early, with LogOut, once `interrupted` is set. Returns the exit code.
int RunChat(const ChatOptions& options, const std::atomic<bool>& interrupted, std::ostream& out,
            std::ostream& err);

}  // namespace qmx
