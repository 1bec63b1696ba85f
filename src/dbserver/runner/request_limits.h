// How much one request may make the server do. The desktop clients stay far
// below these figures; a request above them is refused before its operation
// runs a statement.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace qmx {

// Items of one request: a count field (nCnt, schCnt, agent_cnt), the keys of
// a key list, the entries of a "%" list.
inline constexpr size_t kMaxRequestItems = 10'000;

struct RequestLimitError : std::runtime_error {
  explicit RequestLimitError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace qmx
