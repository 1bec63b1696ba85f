// The printed case list: one row per case with its figures, its next fixed
// date and the first party of each side.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "common/memory_table.h"
#include "sql/mysql_session.h"

namespace qmx {

// Fills `table` with the list of the cases `suit_keys`, kept sorted by the
// column `sort_field` (descending when `descending`) unless it is empty.
// Throws std::invalid_argument for a sort field that is no column of the list
// and for an empty key list.
void FillSuitPrintList(MySqlSession& session, MemoryTable& table,
                       std::span<const std::string> suit_keys, std::string_view sort_field,
                       bool descending);

}  // namespace qmx
