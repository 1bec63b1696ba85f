// One value of a memory table as a cell of the terminal's table: texts in
// UTF-8, numbers in their shortest form, dates and times as the
// database writes them, binary values by their size.
#pragma once

#include <cstddef>
#include <string>

#include "common/memory_table.h"
#include "tools/terminal_text.h"

namespace qmx {

// "NULL" for a missing value. A value outside what its form allows (a date
// past 9999, a broken decimal) shows as its bytes in hex. `breaks` says
// whether a text's line breaks stay ("\n") or are escaped.
std::string ValueText(const MemoryTable& table, size_t row, size_t field, LineBreaks breaks);

}  // namespace qmx
