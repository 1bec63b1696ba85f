// A program's main window as the other programs see it: a handle (the
// process id) and a unix stream socket "<run folder>/win-<handle>.sock" that
// takes copy-data frames. A frame is u32 number, u32 size, `size` bytes of a
// zero-terminated text and u32 sender handle, all little-endian; the receiver
// answers one byte once the text has been handled. Frames of other numbers
// than kFrameText carry a query: after the byte comes u32 size and the reply.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qmx::platform {

using WindowHandle = long;

// Plain command texts ("Close", "Complete"): answered with the byte only.
inline constexpr uint32_t kFrameText = 0;
// A command of the control tool to the message server.
inline constexpr uint32_t kFrameControl = 1;
// The message server asks the database server about a login.
inline constexpr uint32_t kFrameLoginQuery = 2;
// The control tool asks a server for its call figures (see common/call_stats_text.h).
inline constexpr uint32_t kFrameStats = 3;

// This process's handle.
WindowHandle OwnWindowHandle();

std::filesystem::path WindowEndpointPath(WindowHandle handle);

class WindowEndpoint {
 public:
  // Gets each frame's number and text on the endpoint's own thread and
  // returns the reply (unused for kFrameText); the sender's answer is
  // written once it returns.
  using Receiver = std::function<std::string(uint32_t number, const std::string& text)>;

  // Frames bigger than this are dropped unread; longer replies are cut.
  static constexpr size_t kMaxFrameData = 64 * 1024;
  // A peer that has not sent its whole frame by then is dropped.
  static constexpr std::chrono::milliseconds kFrameTimeout{5000};

  // Opens the endpoint of this process in the run folder (creating the folder
  // when needed) and starts receiving. Throws std::system_error on failure.
  explicit WindowEndpoint(Receiver receiver);
  // Stops receiving and removes the socket file.
  ~WindowEndpoint();
  WindowEndpoint(const WindowEndpoint&) = delete;
  WindowEndpoint& operator=(const WindowEndpoint&) = delete;

  WindowHandle Handle() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Whether a program is alive: true when its window's endpoint accepts a
// connection.
bool IsWindowAlive(WindowHandle handle);

// Sends `text` with frame number 0 and waits for the answer byte; false when
// the window does not exist or does not answer within `timeout`.
bool SendCopyData(WindowHandle handle, std::string_view text,
                  std::chrono::milliseconds timeout = std::chrono::seconds(30));

// Sends `text` with frame `number` (not kFrameText) and returns the reply;
// nothing when the window does not exist or does not answer within
// `timeout`.
std::optional<std::string> QueryWindow(WindowHandle handle, uint32_t number, std::string_view text,
                                       std::chrono::milliseconds timeout);

}  // namespace qmx::platform
