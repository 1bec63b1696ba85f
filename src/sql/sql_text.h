// Pieces of statement text that come from outside the statement's author.
#pragma once

#include <string>
#include <string_view>

namespace qmx {

// `name` as a quoted identifier: in backticks, inner backticks doubled, so
// that a database or table name taken from a request stays one identifier.
std::string QuoteIdentifier(std::string_view name);

}  // namespace qmx
