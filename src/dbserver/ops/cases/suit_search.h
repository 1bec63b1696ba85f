// The conditions of the case search, on the cases under the alias "A": the
// date kind, the kind list, the status and the text searches. Visibility is
// added by the caller.
#pragma once

#include <stdexcept>

#include "common/field_list.h"
#include "dbserver/ops/shared/visibility_filter.h"

namespace qmx {

// A search code that the case search does not know.
struct UnknownSearchCode : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

// Reads suit_date, suit_date1, suit_date2, dtkind, suit_kind, suit_status,
// schCnt, sch_typeN and sch_textN; throws UnknownSearchCode for a date kind,
// status or text code it does not know.
SqlCondition SuitSearchCondition(const FieldList& request);

}  // namespace qmx
