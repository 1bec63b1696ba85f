// The upload of _AddBooks and _EditBooks: one memory-table section whose rows
// are the links to create or change, each with the fields of its proceeding.
#pragma once

#include <vector>

#include "dbserver/ops/register/register_links.h"
#include "dbserver/runner/db_use.h"

namespace qmx {

// Reads the request's upload file as one section of links and deletes the
// file. No upload, a file that is gone or an empty one: no links. Throws for
// a damaged section, one without the columns suitrst_key, rst_key, rst_kind
// and rst_data, or one of more rows than a request may name, before any
// statement runs.
std::vector<RegisterLink> TakeLinkUpload(TDBUse& db);

}  // namespace qmx
