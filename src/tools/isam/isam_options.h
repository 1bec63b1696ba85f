// The option values that users' clients keep in the reference store, one
// row per user and kind.
#pragma once

#include <optional>
#include <string>

#include "sql/isam_store.h"

namespace qmx {

// User, kind and the value's size in bytes, by user and kind.
SqlResult ListOptions(IsamStore& store);

// The value of one user's kind; none when there is no such row. Texts in
// code page 949.
std::optional<std::string> OptionValue(IsamStore& store, const std::string& user_id,
                                       const std::string& kind);

}  // namespace qmx
