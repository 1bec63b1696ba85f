// The search of an address book: a kind list, numbered search codes that
// pick a column of the entry or of one of its contacts, and any further
// condition of the caller. The entries found form one section; the contacts
// and cases of the first one follow, so that the client can show it at once.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "common/field_list.h"
#include "dbserver/ops/people/directory_views.h"
#include "dbserver/ops/shared/visibility_filter.h"
#include "dbserver/runner/db_use.h"
#include "sql/search_conditions.h"
#include "sql/sql_text.h"

namespace qmx {

struct DirectorySearch {
  SqlFixed table;  // the entries, aliased "A"
  SqlFixed key_column;
  SqlFixed kind_column;
  // A kind list of this many entries or more sets no kind condition; 0: any
  // length sets one.
  size_t all_kinds = 0;
  std::span<const SearchCode> codes;
  DirectoryCases cases;
  std::string_view section;  // the reply name of the entries' section
};

// Reads the kind list from the request field named as `kind_column`, and
// `schCnt` with `sch_type`n and `sch_text`n; an unknown code throws before
// anything is read. Replies the first entry's key when there is one, the
// section's size, then the contacts and cases of that entry.
void RunDirectorySearch(TDBUse& db, FieldList& reply, const DirectorySearch& search,
                        const FieldList& request, const SqlCondition& also);

}  // namespace qmx
