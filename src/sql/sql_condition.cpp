/*
 * Joins condition pieces with "and", appending text and parameters together so their order
 * matches.
 */
#include "sql/sql_condition.h"

namespace qmx {

void SqlCondition::And(const SqlCondition& piece) {
  if (piece.text.empty()) return;
  if (!text.empty()) text += " and ";
  text += piece.text;
  params.insert(params.end(), piece.params.begin(), piece.params.end());
}

}  // namespace qmx
