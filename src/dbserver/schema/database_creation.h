// The operations of the DBCreate family: the office's own database with the
// local account, an office database under a chosen name, and an office's
// table set in the central database. Their replies tell how far they came:
// "ErrorSQL" with "", "Completed_A" or "Completed_B", or "makeDataBase".
#pragma once

#include <string>
#include <string_view>

#include "dbserver/runner/db_create.h"
#include "sql/mysql_session.h"

namespace qmx {

// Registered as "_LocalCreate", "_OtherCreate" and "_TarvoCreate"; the C++
// names drop the underscore, which would make them reserved identifiers.
void LocalCreate(TDBCreate& handler, const OperationRequest& request);
void OtherCreate(TDBCreate& handler, const OperationRequest& request);
void TarvoCreate(TDBCreate& handler, const OperationRequest& request);

// Creates the office tables with `suffix` appended to every table name in the
// session's database, one statement at a time; the first failure raises and
// the tables made before it stay.
void BuildSchema(MySqlSession& session, std::string_view suffix);

}  // namespace qmx
