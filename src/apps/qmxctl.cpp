// qmxctl: the administrator's control of the running message server (SvQMX):
// start, stop, restart, update, close and status, as its tray menu offers.
#include <iostream>
#include <string_view>
#include <vector>

#include "tools/qmxctl_command.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return qmx::RunQmxctl(arguments, std::cout, std::cerr);
}
