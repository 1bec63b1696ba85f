// The office database in and out of a backup, through the server's own
// tools: mariadb-dump for a consistent dump, the mariadb client to load it.
// Both get the local account from an option file of the scratch folder
// (0600), never on their command line, where every user of the machine
// could read the password.
#pragma once

#include <filesystem>
#include <string>

#include "common/server_settings.h"

namespace qmx {

// Connects once as the local account. AdminError (unreachable) when the
// server cannot be reached or refuses the account; AdminError (refused) when
// `database` is set and the server has no such database.
void CheckOfficeServer(const ServerSettings& settings, const std::string& database);

// Dumps `database` to `target` in one transaction, routines and triggers
// included, texts as their bytes (they are code page 949) and BLOBs in hex.
// AdminError (refused) with the tool's message when it fails.
void DumpOfficeDatabase(const ServerSettings& settings, const std::string& database,
                        const std::filesystem::path& scratch, const std::filesystem::path& target);

// AdminError (refused) when the mariadb client could not be told to load
// the dump `source` without risk of it reading another file (see the .cpp).
void RequireLoadableDump(const std::filesystem::path& source);

// Empties `database` (creating it when missing) and loads the dump `source`
// into it.
void LoadOfficeDatabase(const ServerSettings& settings, const std::string& database,
                        const std::filesystem::path& scratch, const std::filesystem::path& source);

}  // namespace qmx
