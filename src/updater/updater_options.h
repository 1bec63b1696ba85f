// UpSvQMX's command line: the message server's hand-over (its window
// handle, the database server's window handle and the hand-over file's
// name) and the options for running the updater without a window.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window_endpoint.h"
#include "updater/job_context.h"

namespace qmx::up {

struct UpdaterUsageError : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

struct UpdaterOptions {
  // 0 when absent or not a number: never alive.
  platform::WindowHandle message_server = 0;
  platform::WindowHandle database_server = 0;
  std::string hand_over_name;  // trimmed; empty when absent
  bool help = false;
  bool check = false;     // run the file check, as "파일검사" does
  bool rollback = false;  // put the last installation's old files back
  UpdaterTimings timings;
};

// `args` without the program's name. Throws UpdaterUsageError for an
// unknown option, a malformed value or a fourth argument.
UpdaterOptions ParseUpdaterOptions(const std::vector<std::string>& args);

// The --help text.
std::string_view UpdaterUsage();

}  // namespace qmx::up
