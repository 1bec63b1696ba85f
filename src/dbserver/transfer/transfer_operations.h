// The operations of the DBTransfer family. Each opens its own connections
// and writes the office database in one transaction, so that a transfer
// that fails half-way leaves it as it was; the reply stays "ErrorDb" until
// the transfer has been committed.
#pragma once

#include "dbserver/transfer/db_transfer.h"

namespace qmx {

// Registered as "_ISAM2MySql" and "_MySql2MySql".
// SocDir (the folder of Soc.db), tarHOST, tarDbName.
void IsamToMySql(TDBTransfer& transfer, const OperationRequest& request);
// socHOST, socDbName, tarHOST, tarDbName: every office table copied into a
// target whose office tables are all empty.
void MySqlToMySql(TDBTransfer& transfer, const OperationRequest& request);

}  // namespace qmx
