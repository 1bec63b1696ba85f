// Tab-separated texts that an administrator writes or reads by hand (the
// tools' lists, an upload for qmxc): UTF-8, one row a line, cells apart by
// tabs. Inside a cell "\t", "\n", "\r" and "\\" stand for a tab, a line
// break, a carriage return and a backslash, so that any text fits on a line.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qmx {

struct TabTextError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One line of the text with its cells as they stand.
struct TabLine {
  size_t line = 0;  // in the text, from 1
  std::vector<std::string_view> cells;
};

// The lines of `utf8` that hold anything; a UTF-8 byte order mark and the CR
// of a CR LF are passed over.
std::vector<TabLine> TabTextLines(std::string_view utf8);

// The text that `cell` stands for, a "\n" written as `line_break`. Throws
// TabTextError for a backslash before anything else.
std::string UnescapeTabCell(std::string_view cell, std::string_view line_break = "\n");

// `text` as a cell: its tabs, line breaks and backslashes escaped.
std::string EscapeTabCell(std::string_view text);

}  // namespace qmx
