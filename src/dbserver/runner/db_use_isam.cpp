/*
 * Turns queries on the local reference store into result sections; with no store open, Store()
 * throws before anything is filled or appended.
 */
#include "dbserver/runner/db_use_isam.h"

#include "sql/fill_from_query.h"

namespace qmx {

IsamStore& TDBUseIsam::Store() {
  if (context_.isam == nullptr) throw IsamError("the ISAM store is not open");
  return *context_.isam;
}

uint64_t TDBUseIsam::AppendQuerySection(const SqlText& sql, std::span<const SqlParam> params) {
  FillFromQuery fill(table_);
  Store().Query(sql, params, fill);
  return result_.AppendSection(table_);
}

}  // namespace qmx
