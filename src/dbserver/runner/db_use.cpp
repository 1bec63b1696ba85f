/*
 * Runs queries on the handler's session into its one memory table. Appending a section closes that
 * table, so each section needs its own fill.
 */
#include "dbserver/runner/db_use.h"

#include "sql/fill_from_query.h"

namespace qmx {

void TDBUse::FillTable(const SqlText& sql, std::span<const SqlParam> params) {
  FillFromQuery fill(table_);
  Session().Query(sql, params, fill);
}

uint64_t TDBUse::AppendQuerySection(const SqlText& sql, std::span<const SqlParam> params) {
  FillTable(sql, params);
  return result_.AppendSection(table_);
}

}  // namespace qmx
