// Why the reference store tool stops; the kind becomes its exit status.
#pragma once

#include <stdexcept>
#include <string>

namespace qmx {

enum class IsamFailure {
  kRefused = 1,   // the store refused or lacks what was named (no such template)
  kUsage = 2,     // bad arguments
  kBadInput = 3,  // a file to load is malformed; the message names its line
  kFile = 4,      // a file could not be read or written
};

struct IsamToolError : std::runtime_error {
  IsamToolError(IsamFailure kind, const std::string& message)
      : std::runtime_error(message), kind(kind) {}
  IsamFailure kind;
};

[[noreturn]] inline void BadUsage(const std::string& message) {
  throw IsamToolError(IsamFailure::kUsage, message);
}

// "FILE:LINE: what" for a malformed line of a file to load.
[[noreturn]] inline void BadLine(const std::string& source, size_t line, const std::string& what) {
  throw IsamToolError(IsamFailure::kBadInput, source + ":" + std::to_string(line) + ": " + what);
}

}  // namespace qmx
