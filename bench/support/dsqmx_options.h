// The command line of a benchmark that reaches DsQMX on this machine: its
// port, and for the side-by-side benchmarks the timed requests and whether
// to fill the office database first.
#pragma once

#include <functional>
#include <initializer_list>
#include <string_view>

namespace qmx::bench {

// Takes one option of the command line (a flag with an empty value); false
// for a name it does not know.
using OptionTaker = std::function<bool(std::string_view name, std::string_view value)>;

// Reads the command line as ForEachOption does: "--port P" into `port`, which
// starts at the setting DsPort, every other option to `take`. A name that
// `take` does not know (or any other, without `take`) is a UsageError; false
// for --help.
bool ForEachDsQmxOption(int argc, char** argv, int& port, const OptionTaker& take,
                        std::initializer_list<std::string_view> flags = {});

struct SideBySideOptions {
  int port = 0;
  int requests = 20;  // timed requests of each measurement
  bool fill = true;   // false (--no-fill): an earlier run's rows are kept
};

// ForEachDsQmxOption that also reads "--requests N" and the flag
// "--no-fill" into `options`; without `take` there is no other option.
bool ForEachSideBySideOption(int argc, char** argv, SideBySideOptions& options,
                             const OptionTaker& take = {});

}  // namespace qmx::bench
