// The texts of the repository's data files under data/isam/, built into the
// program at build time so that an installation needs nothing beside it.
#pragma once

#include <string_view>

namespace qmx {

extern const std::string_view kBuiltinCourts;
extern const std::string_view kBuiltinProsecutors;

}  // namespace qmx
