// The courts and the prosecutors' offices of Korea by location code: two
// lists of the same shape, each kept as a data file of the repository and
// built into the program, each replaceable by a file of the same form.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sql/sql_text.h"
#include "tools/isam/tab_file.h"

namespace qmx {

struct OfficeList {
  std::string_view command;  // the tool's word for it: "courts", "prosecutors"
  std::string_view noun;     // in messages: "courts", "prosecutors' offices"
  SqlFixed table;
  std::span<const std::string_view> kinds;  // the b_text words it admits (UTF-8)
  std::string_view builtin_source;          // the data file built into the program
  std::string_view builtin;                 // that file's text
};

std::span<const OfficeList> OfficeLists();

// The location codes (ctrl_loc): the short names of the 17 regions, as the
// clients offer them (UTF-8).
std::span<const std::string_view> LocationCodes();

// The columns of a list file and of the tables, in this order.
std::span<const std::string_view> OfficeListColumns();

// The rows of a list file (UTF-8), checked: its header, four cells, a known
// location code and kind word, a short and a full name. Throws IsamToolError
// (kBadInput) naming `source` and the line.
std::vector<TabRow> ParseOfficeList(const OfficeList& list, std::string_view utf8,
                                    const std::string& source);

}  // namespace qmx
