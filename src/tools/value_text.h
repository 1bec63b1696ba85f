// One value of a memory table as a cell of the terminal's table: texts in
// UTF-8 on one line, numbers in their shortest form, dates and times as the
// database writes them, binary values by their size.
#pragma once

#include <cstddef>
#include <string>

#include "common/memory_table.h"

namespace qmx {

// "NULL" for a missing value. A value outside what its form allows (a date
// past 9999, a broken decimal) shows as its bytes in hex.
std::string ValueText(const MemoryTable& table, size_t row, size_t field);

}  // namespace qmx
