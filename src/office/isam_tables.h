// The tables of the reference store as an installation creates them: their
// columns in the order the operations show them, their types (which decide
// the memory-table fields the clients read) and the indexes that serve the
// operations' look-ups. The operations themselves create nothing.
#pragma once

#include <span>

#include "sql/isam_store.h"
#include "sql/sql_text.h"

namespace qmx {

struct IsamTable {
  SqlFixed name;
  SqlFixed create;                    // the CREATE TABLE statement
  std::span<const SqlFixed> indexes;  // CREATE INDEX statements
};

std::span<const IsamTable> ReferenceTables();

// Creates the tables and indexes that are missing, in one transaction.
void CreateReferenceTables(IsamStore& store);

}  // namespace qmx
