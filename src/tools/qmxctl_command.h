// qmxctl: sends one control command to the running message server (SvQMX)
// through its window and shows the reply, whose first line is "OK" or
// "ERROR <reason>".
#pragma once

#include <chrono>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"
#include "platform/window_endpoint.h"

namespace qmx {

inline constexpr int kQmxctlDelivered = 0;
inline constexpr int kQmxctlRefused = 1;   // the reply says ERROR
inline constexpr int kQmxctlNoServer = 2;  // no running SvQMX, or no answer
inline constexpr int kQmxctlUsage = 64;

// The server `name` ("SvQMX", "DsQMX") among `processes`: a process of that
// executable whose window exists in the run folder; the newest when there
// are several.
std::optional<platform::WindowHandle> FindServer(
    const std::vector<platform::ProcessEntry>& processes, std::string_view name);

// A control command's round trip to the message server.
struct ControlExchange {
  std::optional<platform::WindowHandle> server;  // none: no SvQMX runs
  std::optional<std::string> reply;              // none: no answer in time; code page 949
};

// Sends `command` to the SvQMX of window `handle`, else to the running one
// (FindServer), and waits at most `timeout` for its reply.
ControlExchange QueryMessageServer(std::optional<platform::WindowHandle> handle,
                                   std::string_view command, std::chrono::milliseconds timeout);

// The whole tool: `arguments` without the program's name; the reply goes to
// `out` in UTF-8, complaints and the usage to `err`. Returns the exit code.
int RunQmxctl(std::span<const std::string_view> arguments, std::ostream& out, std::ostream& err);

}  // namespace qmx
