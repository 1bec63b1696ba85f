// "qmxctl health [--timeout SECONDS]": the health check for a monitoring
// system, one line per check and the exit code of the worst result.
#pragma once

#include <chrono>
#include <iosfwd>
#include <span>
#include <string_view>

namespace qmx {

struct HealthOptions {
  bool help = false;
  std::chrono::seconds timeout{10};  // for each server's answer
};

// `arguments` come without the program's name and hold the word "health"
// once. Stops at --help with only `help` set. Throws UsageError
// (tools/qmxc_options.h).
HealthOptions ParseHealthArguments(std::span<const std::string_view> arguments);

// The whole command: the checks' lines to `out`, complaints and the usage
// to `err`. Returns the exit code (kHealthOk ... kHealthUsage).
int RunHealthCheck(std::span<const std::string_view> arguments, std::ostream& out,
                   std::ostream& err);

}  // namespace qmx
