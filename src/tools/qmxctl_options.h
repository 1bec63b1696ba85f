// qmxctl's command line: the control command for the message server, which
// server to send it to and how long to wait for its reply.
#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/window_endpoint.h"

namespace qmx {

struct QmxctlOptions {
  bool help = false;
  std::string command;                           // the command word in lower case
  std::optional<platform::WindowHandle> handle;  // none: the running SvQMX
  bool reset = false;                            // stats: clear the figures too
  // "stop" waits for the clients to leave, which takes a while.
  std::chrono::seconds timeout{120};
};

// `arguments` come without the program's name. Stops at --help with only
// `help` set. Throws UsageError (tools/qmxc_options.h).
QmxctlOptions ParseQmxctlArguments(std::span<const std::string_view> arguments);

}  // namespace qmx
