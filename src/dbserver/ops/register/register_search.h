// The search codes of the register screens: the register search and the
// pick-list of cases an entry can be tied to. Each code stands for a fixed
// piece of condition; a code the screens do not send is refused before any
// statement runs.
#pragma once

#include <stdexcept>

#include "dbserver/runner/operation_request.h"
#include "sql/sql_condition.h"

namespace qmx {

struct UnknownRegisterCode : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

// The conditions on tbl_books of kind, kind_doc, method, book_date (with
// book_date1 and book_date2), schCnt, sch_typeN and sch_textN, joined with
// AND; empty when none applies. Throws UnknownRegisterCode for a kind_doc,
// book_date or sch_typeN it does not know (an unknown kind only means no
// kind condition).
SqlCondition BooksSearchCondition(const OperationRequest& request);

// The condition on tbl_suits of sch_kind (0 when absent) with sn_year,
// sn_gubn, sn_num or sch_text. Throws UnknownRegisterCode for another kind.
SqlCondition SuitPickCondition(const OperationRequest& request);

}  // namespace qmx
