// The one line a server writes to standard error (the journal under the
// service manager) for an exception it caught and did not expect: where it
// happened and the exception's text. Texts in quotes are left out of it:
// MySQL's messages quote the values they complain about ("Duplicate entry
// '...' for key ..."), and a value of a request must never reach the log.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace qmx {

// "<group> <name>: <text>" and a line end, the exception's text with every
// quoted part shown as '?' and line breaks as spaces; `error` may hold any
// type.
std::string ErrorLine(std::string_view group, std::string_view name, std::exception_ptr error);

// Writes ErrorLine of the exception being handled in one write, so that lines
// of several threads do not mix. Only inside a catch block; never raises.
void WriteErrorLine(std::string_view group, std::string_view name) noexcept;

}  // namespace qmx
