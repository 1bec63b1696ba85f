// qmxctl: the administrator's control of the running message server (SvQMX):
// start, stop, restart, update, close and status, as its tray menu offers,
// and the health check of the whole server for a monitoring system.
#include <algorithm>
#include <iostream>
#include <string_view>
#include <vector>

#include "common/field_list.h"
#include "health/health_command.h"
#include "tools/qmxctl_command.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  // The health check needs the administration tool's pieces, which the
  // control commands' library does without.
  if (std::ranges::any_of(arguments, [](std::string_view argument) {
        return qmx::EqualsIgnoreAsciiCase(argument, "health");
      })) {
    return qmx::RunHealthCheck(arguments, std::cout, std::cerr);
  }
  return qmx::RunQmxctl(arguments, std::cout, std::cerr);
}
