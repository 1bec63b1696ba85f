// Reading a reply as the clients do: the order of its fields, the sections
// named in the reply text, each a memory table, and the values of one column.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/memory_table.h"
#include "dsqmx_process.h"

namespace qmx::testing {

// The names of the lines of `fields`, in order.
std::vector<std::string> FieldNames(const FieldList& fields);
// The same of the reply text.
std::vector<std::string> ReplyNames(const DbReply& reply);

// The sections of `reply` among `names`, by the name the reply gives them.
// Sizes that do not add up to the file throw.
std::map<std::string, MemoryTable> ReplySections(const DbReply& reply,
                                                 std::span<const std::string_view> names);

// The texts of `column` in every row of `table`, in order, in UTF-8 ("" for null).
std::vector<std::string> ColumnTexts(const MemoryTable& table, std::string_view column);

}  // namespace qmx::testing
