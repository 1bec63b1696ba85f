// The main() of a command-line tool around its run function.
#pragma once

#include <string_view>

namespace qmx {

// The exit status of run(argc, argv). An exception that escapes it is
// written as one line "<tool>: <what>" to standard error and ends the tool
// with `failure_exit`.
int RunToolMain(std::string_view tool, int (*run)(int, char**), int argc, char** argv,
                int failure_exit);

}  // namespace qmx
