// The tool's own tab-separated files (courts, prosecutors' offices, web
// links): UTF-8, a header line naming the columns, one row a line. In a cell
// "\t", "\n", "\r" and "\\" stand for a tab, a line feed, a carriage return
// and a backslash, so that whatever text the store holds survives an export
// and a load again.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sql/sql_values.h"
#include "tools/tab_text.h"

namespace qmx {

// The lines of `utf8` after its first line, which must be `header`. A UTF-8
// byte order mark, empty lines and the CR of a CR LF are passed over. Throws
// IsamToolError (kBadInput) naming `source` and the line.
std::vector<TabLine> TabLines(std::string_view utf8, const std::string& source,
                              std::string_view header);

struct TabRow {
  size_t line = 0;                 // in the file, from 1
  std::vector<std::string> cells;  // code page 949
};

// The rows of `utf8`, whose first line must name exactly the columns of
// `header`, each with as many cells, unescaped and in code page 949. Throws
// IsamToolError (kBadInput) naming `source` and the line.
std::vector<TabRow> ReadTabFile(std::string_view utf8, const std::string& source,
                                std::span<const std::string_view> header);

// The rows of a query as such a file: the header from its column names, a
// missing value as an empty cell.
std::string TabFileText(const SqlResult& result);

}  // namespace qmx
