// The subjects in use beside the client's own lists of standard subjects,
// for the choice lists of progress entries, hearings and deadlines.
#pragma once

#include "dbserver/runner/db_use.h"
#include "dbserver/runner/operation_request.h"

namespace qmx {

// For each of Moti, Judg and Unch: the subjects used in any case that the
// request's "%" list of standard subjects lacks, in ascending order, joined
// with "%" and followed by "%" and the request's list unchanged; the list
// alone when every subject in use is standard.
void GetMotiSubject(TDBUse& db, const OperationRequest& request);

}  // namespace qmx
