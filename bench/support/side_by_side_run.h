// The course of a side-by-side benchmark against the office database: one
// kept session, the filling unless --no-fill, the heading and the
// measurements.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dsqmx_options.h"
#include "side_by_side.h"
#include "sql/mysql_session.h"

namespace qmx::bench {

// Connects to the office database through the local account. Unless
// options.fill is off, `fill` fills it and says what it filled, printed as
// "filled <that> in T s". Then prints the heading and the measurements that
// `measurements` makes for DsQMX's port and the session, under `size_heading`.
void RunSideBySide(const SideBySideOptions& options,
                   const std::function<std::string(MySqlSession&)>& fill,
                   const std::function<std::vector<SideBySide>(int, MySqlSession&)>& measurements,
                   std::string_view size_heading);

}  // namespace qmx::bench
