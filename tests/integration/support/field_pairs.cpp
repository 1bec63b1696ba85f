/*
 * Builds a field list by setting each pair in the order the test wrote them.
 */
#include "field_pairs.h"

namespace qmx::testing {

FieldList Fields(std::initializer_list<std::pair<std::string_view, std::string>> pairs) {
  FieldList fields;
  for (const auto& [name, value] : pairs) fields.Set(name, value);
  return fields;
}

}  // namespace qmx::testing
