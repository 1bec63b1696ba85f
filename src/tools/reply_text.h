// A database server's reply as qmxc prints it: the status and fields, then
// what the result file holds.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/db_client.h"

namespace qmx {

// "status: ..." and the reply's fields one a line; a reply text that is no
// field list (a plain list, a message) is shown as it is.
std::string ReplyText(const DbReply& reply);

// "result file: ..." and each of its tables, or why none is shown.
std::string ResultFileText(const DbReply& reply);

// The line for a result file of `bytes` saved to `path` instead of shown.
std::string SavedResultText(size_t bytes, std::string_view path);

}  // namespace qmx
