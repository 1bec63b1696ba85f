// A piece of a WHERE clause with its bound values, as search builders
// assemble conditions.
#pragma once

#include <vector>

#include "sql/mysql_session.h"
#include "sql/sql_text.h"

namespace qmx {

// A piece of a WHERE clause with "?" placeholders and the values they bind,
// in order; search builders join pieces with And.
struct SqlCondition {
  SqlText text;
  std::vector<SqlParam> params;

  // Appends `piece` joined with AND; an empty piece adds nothing.
  void And(const SqlCondition& piece);
};

}  // namespace qmx
