// The parties of a case as reply fields, numbered from 1: shared by the case
// view and the frame data shown with a case, which differ in order, in how a
// missing position reads and in how much of each person they add.
#pragma once

#include <string_view>

#include "common/field_list.h"
#include "sql/mysql_session.h"

namespace qmx {

enum class PartyListing {
  // Ordered by position, a missing position written as 0, SuitPerCnt only
  // when there is a party, then each person's name and branch.
  kCaseView,
  // In the database's order, a missing position left out, SuitPerCnt always,
  // then each person's name, branch and address and each contact's details.
  kFrameData,
};

void WriteSuitParties(MySqlSession& session, FieldList& reply, std::string_view suit_key,
                      PartyListing listing);

}  // namespace qmx
