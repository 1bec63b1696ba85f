// Test support for the case operations: rows seeded straight into the office
// database, and the parts of a reply as a client reads them.
#pragma once

#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/field_list.h"
#include "common/memory_table.h"
#include "dsqmx_process.h"
#include "people_test_database.h"

namespace qmx::testing {

// Column and value pairs; values in UTF-8, stored as code page 949. A
// column left out stays NULL.
using SeedValues = std::initializer_list<std::pair<std::string_view, std::string_view>>;

void Seed(PeopleTestDatabase& db, std::string_view table, SeedValues values);

// The sections of `reply` named in `names`, cut at the sizes the reply gives
// and parsed; fails the test when the sizes do not add up to the file.
std::map<std::string, MemoryTable> ReplySections(const DbReply& reply,
                                                 std::span<const std::string_view> names);

// The values of `column` row by row, converted to UTF-8 (null as "").
std::vector<std::string> ColumnTexts(const MemoryTable& table, std::string_view column);

// The names of the lines of `fields`, in order.
std::vector<std::string> FieldNames(const FieldList& fields);

// The value of `name` in UTF-8.
std::string Utf8Field(const FieldList& fields, std::string_view name);

}  // namespace qmx::testing
