// The read over one user's view-status entries that the search, the day
// summary and the printed calendar share: each entry with the caption
// columns of its case and the contact of the case's first client party.
#pragma once

#include <string_view>
#include <vector>

#include "dbserver/runner/operation_request.h"
#include "sql/sql_condition.h"
#include "sql/sql_text.h"
#include "sql/sql_values.h"

namespace qmx {

// A whole statement and the values its markers bind, in order.
struct ViewStatusStatement {
  SqlText sql;
  std::vector<SqlParam> params;
};

// The entries of `user`, newest date first (entries of one date in the
// order they were made), with every column of tbl_view_status and the
// columns suit_num, suit_name, suit_client, lawyer, nomi, b_value,
// control_suit (of the case) and work_mobile, work_phone (of the contact).
// `narrowing`, joined with AND, may name the entry's columns as "A." and the
// case's as "B.".
ViewStatusStatement ViewStatusQuery(std::string_view user, const SqlCondition& narrowing = {});

// The narrowing that the search and the printed calendar share: the kinds
// of the "%" list `kind`, and the dates from `view_date1` to `view_date2`
// when both are given.
SqlCondition KindsAndDatesOf(const OperationRequest& request);

}  // namespace qmx
