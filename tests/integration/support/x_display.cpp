#include "x_display.h"

#include <chrono>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace qmx::testing {

using namespace std::chrono_literals;

// Xvfb picks a free display itself and writes its number to the file
// descriptor -displayfd names, here its standard output.
XDisplay::XDisplay() {
  const std::filesystem::path output = folder_.Path() / "xvfb.out";
  server_ = std::make_unique<platform::ChildProcess>(
      "/usr/bin/Xvfb",
      std::vector<std::string>{"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten",
                               "tcp"},
      platform::ChildOptions{.environment = {}, .output_file = output.string()});
  for (int waited = 0; waited < 200; ++waited) {
    // Its warnings share the file: the number is the line of digits alone.
    std::istringstream lines(qmx::test::ReadTextFile(output));
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) {
        name_ = ":" + line;
        return;
      }
    }
    if (server_->ExitCode()) break;
    std::this_thread::sleep_for(50ms);
  }
  throw std::runtime_error("Xvfb did not start: " + qmx::test::ReadTextFile(output));
}

XDisplay::~XDisplay() {
  platform::RequestEnd(server_->Pid());
  server_->WaitFor(5s);
}

std::optional<std::string> XDisplay::XdoTool(const std::vector<std::string>& args) const {
  const std::filesystem::path output = folder_.Path() / "xdotool.out";
  platform::ChildProcess tool(
      "/usr/bin/xdotool", args,
      platform::ChildOptions{.environment = {{"DISPLAY", name_}}, .output_file = output.string()});
  const std::optional<int> exit_code = tool.WaitFor(20s);
  if (exit_code != 0) return std::nullopt;
  return qmx::test::ReadTextFile(output);
}

}  // namespace qmx::testing
