// The table of `qmxctl stats`: both servers' rows under one header, the
// numbers aligned to the right, times in milliseconds, blank where a row has
// none.
#include "tools/qmxctl_stats.h"

#include <gtest/gtest.h>

#include <string>

namespace qmx {
namespace {

using namespace std::chrono_literals;

TEST(QmxctlStatsTest, BothServersInOneTable) {
  const std::vector<ServerFigures> servers = {
      {"DsQMX",
       {{.group = "DBUse",
         .name = "_LogIn",
         .calls = 12,
         .total = 48250us,
         .largest = 9100us,
         .outcomes = {{"LogOn", 11}, {"ErrorPw", 1}}},
        {.group = "DBUse",
         .name = "(unknown)",
         .calls = 1,
         .total = 310us,
         .largest = 310us,
         .outcomes = {{"ErrorDb", 1}}}}},
      {"SvQMX",
       {{.group = "command", .name = "LogIn", .calls = 2, .total = 84us, .largest = 51us},
        {.group = "port", .name = "connections accepted", .calls = 3, .timed = false}}},
  };
  EXPECT_EQ(StatsTable(servers),
            "Server  Group    Name                  Calls  Total ms  Max ms  Outcomes\n"
            "DsQMX   DBUse    _LogIn                   12    48.250   9.100  LogOn 11, ErrorPw 1\n"
            "DsQMX   DBUse    (unknown)                 1     0.310   0.310  ErrorDb 1\n"
            "SvQMX   command  LogIn                     2     0.084   0.051\n"
            "SvQMX   port     connections accepted      3\n");
}

}  // namespace
}  // namespace qmx
