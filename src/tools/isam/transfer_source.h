// qmx-isam's command that prepares a data transfer: the source file Soc.db
// built from the CSV exports of an office's earlier tables.
#pragma once

#include <string>

#include "tools/isam/isam_commands.h"

namespace qmx {

// Operands: the folder of CSV exports and the folder that receives Soc.db
// (the transfer's SocDir). Gives one line a table and the file written.
// Throws IsamToolError.
std::string RunTransferSourceImport(const IsamCommand& command);

}  // namespace qmx
