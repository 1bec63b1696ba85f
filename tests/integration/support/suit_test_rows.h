// Test support for the case operations: rows seeded straight into the office
// database, and reply values in UTF-8.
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
#include "reply_reading.h"

namespace qmx::testing {

// Column and value pairs; values in UTF-8, stored as code page 949. A
// column left out stays NULL.
using SeedValues = std::initializer_list<std::pair<std::string_view, std::string_view>>;

void Seed(PeopleTestDatabase& db, std::string_view table, SeedValues values);

// The value of `name` in UTF-8.
std::string Utf8Field(const FieldList& fields, std::string_view name);

}  // namespace qmx::testing
