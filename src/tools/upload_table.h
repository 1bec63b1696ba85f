// An upload written by hand: a tab-separated UTF-8 text turned into the
// memory-table stream that a desktop client uploads with a request (the
// register's links, for one).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace qmx {

// Text that cannot become an upload; the message names the line.
struct UploadTableError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A tab-separated text (tools/tab_text.h) whose first line names the
// columns; each further line is a row with as many cells. Every column is a
// memo in code page 949; a line break in a cell is sent as CR LF, as the
// clients write them; an empty cell is a null value.
std::string UploadTableStream(std::string_view utf8);

}  // namespace qmx
