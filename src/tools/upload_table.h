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

// The first line names the columns, each further line is a row with as many
// cells. Every column is a memo in code page 949. In a cell "\n" stands for a
// line break (sent as CR LF, as the clients write them), "\t" for a tab and
// "\\" for a backslash; an empty cell is a null value. Empty lines are skipped
// and a CR before a line's end is dropped.
std::string UploadTableStream(std::string_view utf8);

}  // namespace qmx
