/*
 * Runs a tool's function and turns an escaping std::exception into a line on standard error and
 * the given exit status.
 */
#include "tools/tool_main.h"

#include <exception>
#include <iostream>

namespace qmx {

int RunToolMain(std::string_view tool, int (*run)(int, char**), int argc, char** argv,
                int failure_exit) {
  try {
    return run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << tool << ": " << error.what() << '\n';
    return failure_exit;
  }
}

}  // namespace qmx
