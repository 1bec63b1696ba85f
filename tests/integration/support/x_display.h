// A private X server (Xvfb) for the tests that click a real program's
// window, and xdotool to find windows, click and type on it.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "test_support.h"

namespace qmx::testing {

class XDisplay {
 public:
  // Starts Xvfb on a free display. Throws std::runtime_error when it does
  // not come up.
  XDisplay();
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  // Such as ":93", for DISPLAY.
  const std::string& Name() const { return name_; }

  // Runs xdotool on this display; its standard output, or nothing when it
  // failed or ran longer than 20 seconds.
  std::optional<std::string> XdoTool(const std::vector<std::string>& args) const;

 private:
  qmx::test::TempFolder folder_;
  std::unique_ptr<platform::ChildProcess> server_;
  std::string name_;
};

}  // namespace qmx::testing
