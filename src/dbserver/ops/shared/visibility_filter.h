// The condition that limits a list to the rows the requesting user may see:
// rows shared with everybody, rows shared with a group in which the user
// holds the list's right, and the user's own rows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sql/mysql_session.h"
#include "sql/sql_condition.h"

namespace qmx {

// The lists that filter by visibility; each reads its columns through its
// own qualifier and its own group right.
enum class VisibilityList {
  kSuits,        // cases: "A.", chkSuit
  kSchedules,    // schedules, anniversaries and user files: no qualifier, chkSch
  kClients,      // client directory list: "A.", chkClient
  kSuitClients,  // client search for a case: "tbl_client.", no group right
};

// Reads the memberships of `user_id` through `session` and returns the
// condition in parentheses.
SqlCondition VisibilityFilter(MySqlSession& session, std::string_view user_id, VisibilityList list);

}  // namespace qmx
