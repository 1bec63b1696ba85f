// The tool's lists: a header line of column names, then one line per row,
// values separated by tabs and shown in UTF-8.
#pragma once

#include <string>
#include <vector>

#include "sql/mysql_session.h"

namespace qmx {

using ListingRow = std::vector<std::string>;  // code page 949 values

std::string ListingText(const ListingRow& header, const std::vector<ListingRow>& rows);
std::string ListingText(const SqlResult& result);

}  // namespace qmx
