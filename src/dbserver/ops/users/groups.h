// User groups, their members and the members' rights.
#pragma once

#include "dbserver/runner/db_use.h"
#include "dbserver/runner/operation_request.h"

namespace qmx {

void GetGroupInfo(TDBUse& db, const OperationRequest&);
void GetGroupUser(TDBUse& db, const OperationRequest& request);
// Lists the groups in which the user holds the right that DataKind names.
void GetGroupListFromUser(TDBUse& db, const OperationRequest& request);
void GetGroupLawyerAnd(TDBUse& db, const OperationRequest& request);
void AddGroupUser(TDBUse& db, const OperationRequest& request);
// The member list in the request replaces the stored one.
void EditGroupUser(TDBUse& db, const OperationRequest& request);
void DelGroup(TDBUse& db, const OperationRequest& request);
// Takes group ids and removes their members, keeping the groups.
void DelGroupUser(TDBUse& db, const OperationRequest& request);

}  // namespace qmx
