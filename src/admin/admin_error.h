// Why the administration tool stops; the kind becomes its exit status.
#pragma once

#include <stdexcept>
#include <string>

namespace qmx {

enum class AdminFailure {
  kRefused = 1,      // the request does not fit what is stored (unknown office, duplicate id)
  kUsage = 2,        // bad arguments
  kUnreachable = 3,  // a database server could not be reached or logged into
};

struct AdminError : std::runtime_error {
  AdminError(AdminFailure kind, const std::string& message)
      : std::runtime_error(message), kind(kind) {}
  AdminFailure kind;
};

// The request cannot be carried out as it stands; nothing was changed.
[[noreturn]] inline void Refuse(const std::string& message) {
  throw AdminError(AdminFailure::kRefused, message);
}

}  // namespace qmx
