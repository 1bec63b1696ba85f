// The main window of the design as other programs see it: a handle (the
// process id) and a unix stream socket "<run folder>/win-<handle>.sock" that
// takes copy-data frames. A frame is u32 number, u32 size, `size` bytes of a
// zero-terminated text and u32 sender handle, all little-endian; the receiver
// answers one byte once the text has been handled.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qmx::platform {

using WindowHandle = long;

// This process's handle.
WindowHandle OwnWindowHandle();

std::filesystem::path WindowEndpointPath(WindowHandle handle);

class WindowEndpoint {
 public:
  // Gets each text on the endpoint's own thread; the sender's answer is
  // written once it returns.
  using Receiver = std::function<void(const std::string& text)>;

  // Frames bigger than this are dropped unread.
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

// The design's liveness test: true when the window's endpoint accepts a
// connection.
bool IsWindowAlive(WindowHandle handle);

// Sends `text` with frame number 0 and waits for the answer byte; false when
// the window does not exist or does not answer within `timeout`.
bool SendCopyData(WindowHandle handle, std::string_view text,
                  std::chrono::milliseconds timeout = std::chrono::seconds(30));

}  // namespace qmx::platform
