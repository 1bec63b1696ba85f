// A memory table laid out for the terminal: a header of field names, a rule,
// then the rows, the columns padded to the widest line of their cells.
#pragma once

#include <string>

#include "common/memory_table.h"

namespace qmx {

// A text with line breaks (a field list, a note) keeps them: its row takes
// as many lines as its tallest cell, and a rule then stands between all rows
// so that each row shows where it ends. Every line ends with "\n"; the last
// column is not padded.
std::string TableText(const MemoryTable& table);

}  // namespace qmx
