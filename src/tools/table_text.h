// A memory table laid out for the terminal: a header of field names, a rule,
// then one line a row, the columns padded to the widest cell.
#pragma once

#include <string>

#include "common/memory_table.h"

namespace qmx {

// Every line ends with "\n"; the last column is not padded.
std::string TableText(const MemoryTable& table);

}  // namespace qmx
