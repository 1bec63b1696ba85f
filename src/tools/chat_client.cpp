/*
 * Turns chat options into one TCP session with the message server and an exit code. RunChat
 * connects, then Session keeps a fixed order: login request, AwaitLogIn, the optional message,
 * Listen, logout. Incoming bytes pass through ChatStream, which ends a read at a deadline or
 * interruption, then through LineReader; a complete line is decoded into MessageParts, and
 * NoticeText or RefusalText makes terminal text of it. The user's ids and message become code page
 * 949 while the arguments are parsed. ChatStream remembers whether the server closed the
 * connection, and that decides the exit code after listening.
 */
#include "tools/chat_client.h"

#include <algorithm>
#include <array>
#include <asio.hpp>
#include <charconv>
#include <ostream>
#include <string>
#include <vector>

#include "common/field_list.h"
#include "common/line_io.h"
#include "common/rec_class.h"
#include "platform/socket_io.h"
#include "tools/qmxc_options.h"
#include "tools/terminal_text.h"
#include "tools/tool_arguments.h"

namespace qmx {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Goes out as the GroupId of a group message and of a whisper alike.
constexpr std::string_view kGroupAll = "myGroupAll";
// Without --listen, a message is followed by this much listening for answers.
constexpr std::chrono::milliseconds kListenAfterSay = 2s;
constexpr double kMaxListenSeconds = 24 * 60 * 60;
// A new user's login waits for the server's database, which may be slow.
constexpr std::chrono::milliseconds kLogInWait = 30s;
// The LogIn notice carries the whole user directory; this is far above the
// largest office and keeps a misbehaving peer from taking all memory.
constexpr size_t kMaxNoticeLength = 8 * 1024 * 1024;
// How often a wait for the server looks at the interruption.
constexpr std::chrono::milliseconds kInterruptCheck = 100ms;

// Pairs the exact command of a refusing answer with the text shown for it.
struct Refusal {
  std::string_view command;
  std::string_view reason;
};
// A command listed here is not yet a refusal: RefusalReason also wants the notice to carry no
// values, since ServerStop arrives as an ordinary notice too.
constexpr std::array<Refusal, 7> kRefusals = {{
    {"Loading", "the server is still starting; try again in a moment"},
    {"TarvoError", "the server could not reach its update site or publish its address"},
    {"ServerStop", "the server is stopping"},
    {"SvUpdate", "the server is installing an update"},
    {"DBNone", "the office database does not exist yet"},
    {"DBCreateError", "the office database could not be created"},
    {"LogInRefused", "the server does not accept this user from this computer"},
}};

// A user id travels as the value of a field-list line, which a line break
// would end.
std::string UserIdArgument(std::string_view utf8, std::string_view what) {
  if (utf8.empty() || utf8.find_first_of("\r\n") != std::string_view::npos) {
    throw UsageError(std::string(what) + " must be a non-empty id without line breaks");
  }
  return ArgumentToCp949(utf8, what);
}

// Every line break as CR LF: the wire escapes only that pair, and a lone LF
// would end the message line early.
std::string MessageText(std::string_view utf8) {
  std::string text;
  for (size_t i = 0; i < utf8.size(); ++i) {
    // The CR of a pair is skipped and its LF then writes both bytes, so "a\r\nb\rc\n" becomes
    // "a\r\nb\r\nc\r\n" and no pair is doubled.
    if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
    if (utf8[i] == '\r' || utf8[i] == '\n') {
      text += "\r\n";
    } else {
      text += utf8[i];
    }
  }
  return ArgumentToCp949(text, "--say");
}

// Takes fractions, rounded to the nearest millisecond: "1.5" gives 1500 ms and "0" gives 0 ms,
// which is a valid time.
std::chrono::milliseconds ParseListen(std::string_view text) {
  double seconds = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // The whole text must be the number, so "5s" is refused. Writing the test as !(seconds >= 0)
  // refuses NaN as well, which seconds < 0 would let through.
  if (error != std::errc() || end != text.data() + text.size() || !(seconds >= 0) ||
      seconds > kMaxListenSeconds) {
    throw UsageError("--listen wants seconds from 0 to a day, not \"" + std::string(text) + "\"");
  }
  return std::chrono::round<std::chrono::milliseconds>(std::chrono::duration<double>(seconds));
}

std::string FieldText(std::initializer_list<std::pair<std::string_view, std::string_view>> lines) {
  FieldList fields;
  for (const auto& [name, value] : lines) fields.Set(name, value);
  return fields.Text();
}

// The UserId entries of a user directory text, in its order.
std::string DirectoryUsers(std::string_view directory_text) {
  const FieldList directory = FieldList::FromText(directory_text);
  int count = 0;
  const std::string count_text = directory.Get("nCnt");
  // When nCnt is missing, not a number or too large for an int, from_chars leaves count at 0 and
  // the result is empty; a negative count skips the loop as well.
  std::from_chars(count_text.data(), count_text.data() + count_text.size(), count);
  // A count beyond the lines the text has would only name absent entries.
  count = std::min(count, static_cast<int>(directory.Count()));
  std::string users;
  // Entries are numbered from 1. Absent or empty ones are passed over without a stray comma: ids
  // "a", "" and "c" under a count of 3 give "a,c".
  for (int n = 1; n <= count; ++n) {
    const std::string id = directory.GetEntry("UserId", n);
    if (id.empty()) continue;
    if (!users.empty()) users += ',';
    users += id;
  }
  return users;
}

// Line breaks are escaped too, so that one notice stays one line of output.
std::string Shown(std::string_view cp949) {
  return Readable(cp949, LineBreaks::kEscape);
}

// The client's end of the connection as a byte stream whose reads give up at
// their deadline or once the user interrupts.
class ChatStream : public ByteStream {
 public:
  // Keeps references, so the socket and the flag must outlive the stream.
  ChatStream(asio::ip::tcp::socket& socket, const std::atomic<bool>& interrupted)
      : socket_(socket), interrupted_(interrupted) {}

  // Returns 0 for an interruption, a passed deadline and a closed peer; the last one alone sets
  // peer_closed_. Both checks come before the wait in each round, so bytes already waiting do not
  // extend the deadline.
  size_t ReadSome(std::span<char> buffer) override {
    for (;;) {
      if (interrupted_) return 0;
      auto wait = kInterruptCheck;
      if (deadline_) {
        // Rounded up, because a rest of 0.3 ms cut down to 0 ms would count as expired before its
        // time.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline_ - Clock::now());
        if (left <= 0ms) return 0;
        // Waits in slices of at most kInterruptCheck, so that the flag is looked at again even
        // when nothing arrives; the last slice is shortened to what the deadline leaves.
        wait = std::min(wait, left);
      }
      if (platform::WaitReadable(socket_.native_handle(), wait)) break;
    }
    asio::error_code error;
    const size_t count = socket_.read_some(asio::buffer(buffer.data(), buffer.size()), error);
    if (error == asio::error::eof) {
      peer_closed_ = true;
      return 0;
    }
    // Any failure other than an orderly close becomes a StreamError, which RunChat reports as a
    // failed connection.
    if (error) throw StreamError(error.message());
    return count;
  }
  void SetReadDeadline(std::optional<Clock::time_point> deadline) override { deadline_ = deadline; }
  // asio::write repeats partial writes until every byte is out or an error occurs. The deadline
  // set above applies to reads.
  void WriteAll(std::string_view bytes) override {
    asio::error_code error;
    asio::write(socket_, asio::buffer(bytes.data(), bytes.size()), error);
    if (error) throw StreamError(error.message());
  }
  bool PeerClosed() const { return peer_closed_; }

 private:
  asio::ip::tcp::socket& socket_;
  const std::atomic<bool>& interrupted_;
  std::optional<Clock::time_point> deadline_;
  // Set at end of file and not reset; Listen uses it to tell a closed connection from a listening
  // time that ran out.
  bool peer_closed_ = false;
};

// Milliseconds of the system clock as decimal text. The steady Clock would not do, as its starting
// point has no meaning outside this machine. Two calls within one millisecond give the same id; a
// session makes one.
std::string FreshChatId() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void Send(ByteStream& stream, const MessageParts& request) {
  WritePhysicalLine(stream, EncodeMessageLine(request));
}

// Reads notices up to the LogIn; kChatDone once it has come.
int AwaitLogIn(LineReader& reader, std::ostream& out, std::ostream& err) {
  // One deadline covers the whole wait; notices that come before the LogIn do not extend it.
  reader.Stream().SetReadDeadline(Clock::now() + kLogInWait);
  for (;;) {
    const LineResult result = ReadMessageLine(reader);
    if (result.outcome == LineOutcome::kEnd) {
      err << "qmx-chat: no answer to the login\n";
      return kChatNoConnection;
    }
    // A line that did not arrive complete is dropped and the wait goes on; decoding it could give
    // a notice the server did not send.
    if (result.outcome != LineOutcome::kComplete) continue;
    const MessageParts notice = DecodeMessageLine(result.line);
    // Asked before the notice is printed, so a refusal appears once, with its reason. A ServerStop
    // that carries values is no refusal here: it is printed and the wait goes on.
    if (const auto reason = RefusalReason(notice)) {
      out << RefusalText(notice, *reason) << std::endl;
      return kChatRefused;
    }
    // std::endl flushes, so a program reading the output through a pipe sees each notice as it
    // comes.
    out << NoticeText(notice) << std::endl;
    if (notice.cmd == "LogIn") return kChatDone;
  }
}

// Prints notices until the listening time is over, the user interrupts or
// the server stops; kChatNoConnection when the server closed first.
int Listen(LineReader& reader, const ChatStream& stream, std::optional<Clock::duration> listen,
           std::ostream& out) {
  // Replaces the login deadline, which still stands on the stream. Without a listening time it
  // must be cleared, or listening would end when the login wait does.
  reader.Stream().SetReadDeadline(listen ? std::optional(Clock::now() + *listen) : std::nullopt);
  for (;;) {
    const LineResult result = ReadMessageLine(reader);
    if (result.outcome == LineOutcome::kEnd) {
      // The outcome is the same for a passed deadline, an interruption and a closed connection, so
      // the stream is asked which it was.
      return stream.PeerClosed() ? kChatNoConnection : kChatDone;
    }
    if (result.outcome != LineOutcome::kComplete) continue;
    const MessageParts notice = DecodeMessageLine(result.line);
    out << NoticeText(notice) << std::endl;
    // An announced stop is an expected end; returning here keeps the close that may follow from
    // counting as a lost connection.
    if (notice.cmd == "ServerStop") return kChatDone;
  }
}

int Session(const ChatOptions& options, asio::ip::tcp::socket& socket,
            const std::atomic<bool>& interrupted, std::ostream& out, std::ostream& err) {
  // Must be declared before the reader, which works on it for the whole session.
  ChatStream stream(socket, interrupted);
  LineReader reader(stream, kMaxNoticeLength);
  Send(stream, LogInRequest(options.user));
  // A login that was refused or not answered ends here, with no message and no LogOut sent.
  if (const int code = AwaitLogIn(reader, out, err); code != kChatDone) return code;
  if (options.say) Send(stream, ChatRequest(options, FreshChatId()));
  std::optional<Clock::duration> listen = options.listen;
  // Fills in the short wait just for a message without --listen. An explicit 0 is a present value
  // and is kept; with neither option the time stays empty and listening has no deadline.
  if (!listen && options.say) listen = kListenAfterSay;
  const int code = Listen(reader, stream, listen, out);
  if (code == kChatNoConnection) {
    err << "qmx-chat: the server closed the connection\n";
    return code;
  }
  // This inner catch keeps a failed LogOut from reaching RunChat, which would turn a finished
  // session into kChatNoConnection.
  try {
    Send(stream, LogOutRequest());
  } catch (const StreamError&) {
    // A server that is stopping may be gone already; it forgets us anyway.
  }
  return code;
}

}  // namespace

// Options are stored as they come, so a repeated one keeps its last value; the rules that join
// several options wait until all have been read.
ChatOptions ParseChatArguments(std::span<const std::string_view> arguments) {
  ChatOptions options;
  std::vector<std::string_view> words;
  const bool run =
      ForEachToolArgument(arguments, words, {}, [&](std::string_view name, std::string_view value) {
        if (name == "--host") {
          options.host = value;
        } else if (name == "--port") {
          options.port = PortArgument(value);
        } else if (name == "--say") {
          options.say = MessageText(value);
        } else if (name == "--to") {
          options.to = UserIdArgument(value, "--to");
        } else if (name == "--listen") {
          options.listen = ParseListen(value);
        } else {
          return false;
        }
        return true;
      });
  if (!run) {
    // A fresh object, so that options read before --help do not show in the result.
    ChatOptions help;
    help.help = true;
    return help;
  }
  if (words.size() != 1) throw UsageError("one USER is needed");
  options.user = UserIdArgument(words[0], "USER");
  // Checked after the loop, so --to may stand before --say.
  if (options.to && !options.say) throw UsageError("--to wants a message to whisper (--say)");
  return options;
}

MessageParts LogInRequest(std::string_view user) {
  return {.cmd = "LogIn", .user_info = FieldText({{"UserId", user}})};
}

// Both forms name the sender in user_info. A whisper changes the command and adds the addressee's
// UserId beside the GroupId in other_info.
MessageParts ChatRequest(const ChatOptions& options, std::string_view chat_id) {
  MessageParts request{.cmd = "GroupChat",
                       .user_info = FieldText({{"UserId", options.user}}),
                       .other_info = FieldText({{"GroupId", kGroupAll}}),
                       .chat_id = std::string(chat_id),
                       .data = options.say.value_or("")};
  if (options.to) {
    request.cmd = "WhisperChat";
    request.other_info = FieldText({{"GroupId", kGroupAll}, {"UserId", *options.to}});
  }
  return request;
}

MessageParts LogOutRequest() {
  return {.cmd = "LogOut"};
}

// Compares the notice with one that holds nothing but the same command: a bare "ServerStop" yields
// its reason, one with other_info set yields none. The view points to a string literal of the
// table, so it outlives the notice.
std::optional<std::string_view> RefusalReason(const MessageParts& notice) {
  // The ServerStop notice of a server going down names the recipient; the
  // refusal of a login carries no values at all.
  if (notice != MessageParts{.cmd = notice.cmd}) return std::nullopt;
  for (const Refusal& refusal : kRefusals) {
    if (notice.cmd == refusal.command) return refusal.reason;
  }
  return std::nullopt;
}

// Chooses the fields that matter for each command and passes every text from the wire through
// Shown. A command without a branch is shown by its name alone, so an unfamiliar notice still
// leaves a line.
std::string NoticeText(const MessageParts& notice) {
  const std::string& cmd = notice.cmd;
  if (cmd == "LogIn") {
    return "LogIn online=" + Shown(notice.other_info) +
           " users=" + Shown(DirectoryUsers(notice.data));
  }
  if (cmd == "OtherLogIn" || cmd == "OtherLogOut") return cmd + " " + Shown(notice.other_info);
  if (cmd == "GroupChat" || cmd == "WhisperChat" || cmd == "PrivateChat") {
    return cmd + " from " + Shown(notice.other_info) + ": " + Shown(notice.data);
  }
  if (cmd == "newNote") return "newNote " + Shown(notice.other_info);
  if (cmd == "TimeMessage") return "TimeMessage " + Shown(notice.user_info);
  if (cmd == "Duplicate") return "Duplicate (this user has logged in on another connection)";
  return Shown(cmd);
}

// The reason is the program's own text and needs no escaping; the command came from the server and
// does.
std::string RefusalText(const MessageParts& notice, std::string_view reason) {
  return Shown(notice.cmd) + " (login refused: " + std::string(reason) + ")";
}

int RunChat(const ChatOptions& options, const std::atomic<bool>& interrupted, std::ostream& out,
            std::ostream& err) {
  // The setting is read just when no --port was given.
  const int port = options.port ? *options.port : RecClass().MessageServerPort();
  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  asio::error_code error;
  asio::ip::tcp::resolver resolver(io);
  const auto endpoints = resolver.resolve(options.host, std::to_string(port), error);
  // Both steps share one error, so a failed lookup skips the connect and keeps its own message.
  // asio::connect tries the endpoints in turn until one accepts.
  if (!error) asio::connect(socket, endpoints, error);
  if (error) {
    err << "qmx-chat: no connection to " << options.host << ":" << port << ": " << error.message()
        << '\n';
    return kChatNoConnection;
  }
  // Catches a connection that breaks during login, sending or listening. Lines printed before that
  // stay in the output.
  try {
    return Session(options, socket, interrupted, out, err);
  } catch (const StreamError& failure) {
    err << "qmx-chat: the connection failed: " << failure.what() << '\n';
    return kChatNoConnection;
  }
}

}  // namespace qmx
