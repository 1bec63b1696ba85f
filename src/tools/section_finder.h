// The tables of a result file. The reply names each section's size on a
// name=size line, in the order of the sections, among fields of its own that
// may be numbers too; the lines that name the sections are those whose sizes,
// in the reply's order, cut the whole result file into tables.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/field_list.h"
#include "common/memory_table.h"

namespace qmx {

struct TableSection {
  std::string name;  // empty when the reply names no section
  size_t bytes = 0;
  MemoryTable table;
};

// The named sections; else the whole file as one table with no name; else
// nullopt, for a file that holds no tables (a stored file) or none at all.
std::optional<std::vector<TableSection>> FindTableSections(const FieldList& reply,
                                                           std::string_view file);

}  // namespace qmx
