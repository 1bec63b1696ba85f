/*
 * Reads a benchmark's command line in layers: each option is tried as --port, then as a
 * side-by-side option, then by the caller's taker, and a name that all refuse ends in a
 * UsageError.
 */
#include "dsqmx_options.h"

#include <string>

#include "bench_text.h"
#include "common/rec_class.h"

namespace qmx::bench {

bool ForEachDsQmxOption(int argc, char** argv, int& port, const OptionTaker& take,
                        std::initializer_list<std::string_view> flags) {
  // Set before parsing, so that a --port on the command line replaces it.
  port = RecClass().DbServerPort();
  return ForEachOption(
      argc, argv,
      [&](std::string_view name, std::string_view value) {
        if (name == "--port") {
          port = ParseCount(value, name, 1, 65535);
        } else if (!take || !take(name, value)) {
          throw UsageError("unknown option " + std::string(name));
        }
      },
      flags);
}

bool ForEachSideBySideOption(int argc, char** argv, SideBySideOptions& options,
                             const OptionTaker& take) {
  return ForEachDsQmxOption(argc, argv, options.port,
                            [&](std::string_view name, std::string_view value) {
                              if (name == "--no-fill") {
                                options.fill = false;
                              } else if (name == "--requests") {
                                options.requests = ParseCount(value, name, 1, 100000);
                              } else {
                                // Calling an empty `take` would throw bad_function_call; false
                                // instead makes the outer reader report the unknown name.
                                return take && take(name, value);
                              }
                              return true;
                            },
                            {"--no-fill"});
}

}  // namespace qmx::bench
