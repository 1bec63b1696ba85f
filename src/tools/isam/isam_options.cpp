/*
 * Reads tbl_option through the caller's store: one query lists the size of each value, the other
 * fetches a single value by user and kind.
 */
#include "tools/isam/isam_options.h"

namespace qmx {

SqlResult ListOptions(IsamStore& store) {
  return store.Query(
      "select User_Id, Kind, coalesce(length(cast(\"Values\" as blob)), 0) as bytes "
      "from tbl_option order by User_Id, Kind");
}

std::optional<std::string> OptionValue(IsamStore& store, const std::string& user_id,
                                       const std::string& kind) {
  const SqlParam key[] = {SqlParam::Text(user_id), SqlParam::Text(kind)};
  SqlResult result =
      store.Query("select \"Values\" from tbl_option where User_Id = ? and Kind = ?", key);
  if (result.rows.empty()) return std::nullopt;
  // A matching row whose value is NULL gives an empty string, so nullopt means only that no row
  // matched.
  return result.rows[0][0].value_or("");
}

}  // namespace qmx
