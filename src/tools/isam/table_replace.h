// Loading a reference table: all its rows replaced at once.
#pragma once

#include <string>
#include <vector>

#include "sql/isam_store.h"
#include "sql/sql_text.h"

namespace qmx {

// Deletes every row of `table` and inserts `rows` (texts in code page 949,
// one for each of `columns`, written as "(a, b, c)") in one transaction:
// when anything fails the table stays as it was.
void ReplaceRows(IsamStore& store, SqlFixed table, SqlFixed columns,
                 const std::vector<std::vector<std::string>>& rows);

}  // namespace qmx
