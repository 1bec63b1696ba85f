// A field list written out in a test as name/value pairs.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "common/field_list.h"

namespace qmx::testing {

// `pairs` as a field list, in their order; names and values in code page 949.
FieldList Fields(std::initializer_list<std::pair<std::string_view, std::string>> pairs);

}  // namespace qmx::testing
