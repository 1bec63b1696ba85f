/*
 * Builds the SQL condition for the rows a user may see, looking up the user's groups first when
 * the list has a group right. Placeholders and parameters are appended together, so their order
 * stays the same.
 */
#include "dbserver/ops/shared/visibility_filter.h"

#include <string>
#include <vector>

#include "sql/sql_text.h"

namespace qmx {
namespace {

struct ListColumns {
  SqlFixed qualifier;
  SqlFixed group_right;  // empty: group shares do not count
};

ListColumns ColumnsOf(VisibilityList list) {
  switch (list) {
    case VisibilityList::kSuits:
      return {"A.", "chkSuit"};
    case VisibilityList::kSchedules:
      return {"", "chkSch"};
    case VisibilityList::kClients:
      return {"A.", "chkClient"};
    case VisibilityList::kSuitClients:
      return {"tbl_client.", ""};
  }
  return {"", ""};
}

// The groups in which `user_id` holds `group_right`.
std::vector<std::string> GroupsWithRight(MySqlSession& session, std::string_view user_id,
                                         SqlFixed group_right) {
  const SqlParam params[] = {SqlParam::Text(user_id)};
  const SqlResult rows = session.Query(
      "select groupId from tbl_group_user where userId = ? and " + group_right + " = 'Y'", params);
  std::vector<std::string> groups;
  for (const auto& row : rows.rows) {
    if (row[0].has_value()) groups.push_back(*row[0]);
  }
  return groups;
}

}  // namespace

SqlCondition VisibilityFilter(MySqlSession& session, std::string_view user_id,
                              VisibilityList list) {
  const ListColumns columns = ColumnsOf(list);
  const SqlFixed q = columns.qualifier;
  // The outer parenthesis, closed at the end, keeps the "or" parts together when a caller joins
  // the condition to others with "and".
  SqlCondition condition{"(" + q + "view_type = ?", {SqlParam::Text("ALL")}};
  if (!columns.group_right.view().empty()) {
    const std::vector<std::string> groups = GroupsWithRight(session, user_id, columns.group_right);
    // Without groups the whole branch is left out, as an empty "and ()" is not valid SQL. Groups
    // G1 and G2 add two view_group tests, with the parameters ALL, GRP, G1, G2 and the user.
    if (!groups.empty()) {
      condition.text += " or (" + q + "view_type = ? and (";
      condition.params.push_back(SqlParam::Text("GRP"));
      for (size_t i = 0; i < groups.size(); ++i) {
        if (i > 0) condition.text += " or ";
        condition.text += q + "view_group = ?";
        condition.params.push_back(SqlParam::Text(groups[i]));
      }
      condition.text += "))";
    }
  }
  condition.text += " or " + q + "write_user = ?)";
  condition.params.push_back(SqlParam::Text(user_id));
  return condition;
}

}  // namespace qmx
