// qmx-chat: logs in to the message server as a user, prints the notices it
// receives, may send one group message or whisper, and logs out again.
#include <atomic>
#include <iostream>
#include <string_view>
#include <vector>

#include "platform/signals.h"
#include "tools/chat_client.h"
#include "tools/qmxc_options.h"
#include "tools/tool_main.h"

namespace qmx {
namespace {

// The defaults and exit statuses are written out here by hand, so a change to the option parser or
// to the kChat constants needs the same change in this text.
constexpr std::string_view kUsage =
    "usage: qmx-chat [--port N] [--host H] USER [--say TEXT [--to USER]] [--listen SECONDS]\n"
    "Logs in to the message server (SvQMX) as USER and prints every notice it receives,\n"
    "one a line. Texts are UTF-8 here and code page 949 on the wire.\n"
    "  --host H          the server's address (default 127.0.0.1)\n"
    "  --port N          its port (default: the setting SvPort, else 6711)\n"
    "  --say TEXT        once logged in, send TEXT to the whole office\n"
    "  --to USER         whisper TEXT to USER instead\n"
    "  --listen SECONDS  how long to listen once logged in (default 2 with --say, else\n"
    "                    until interrupted); then it logs out\n"
    "Exit status:\n"
    "  0   logged in, and out again\n"
    "  1   the server refused the login (it says why)\n"
    "  2   no connection, no answer to the login, or the server closed the connection\n"
    "  64  bad arguments\n";

int Run(int argc, char** argv) {
  ChatOptions options;
  try {
    // Skips the program name, but only if there is one: with argc 0 both ends are argv and the
    // list is empty.
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    options = ParseChatArguments(arguments);
  } catch (const UsageError& error) {
    std::cerr << "qmx-chat: " << error.what() << '\n' << kUsage;
    return kChatUsage;
  }
  // Help that was asked for goes to standard output with the success status, before any signal
  // handling or connection; after a wrong argument the same text goes to standard error.
  if (options.help) {
    std::cout << kUsage;
    return kChatDone;
  }
  std::atomic<bool> interrupted = false;
  // Declared after the flag it sets, so it is destroyed first and its callback cannot reach a flag
  // that is gone. The callback only sets the flag; RunChat gets it by argument and can end the
  // session in its own time.
  const platform::SignalWatcher signals([&interrupted] { interrupted = true; });
  return RunChat(options, interrupted, std::cout, std::cerr);
}

}  // namespace
}  // namespace qmx

int main(int argc, char** argv) {
  return qmx::RunToolMain("qmx-chat", qmx::Run, argc, argv, qmx::kChatNoConnection);
}
