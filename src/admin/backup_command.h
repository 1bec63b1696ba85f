// The backup and restore commands of the administration tool: the office
// database, the users' stored files and the installation's reference store
// together, so that an office can be brought back to one point in time.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "common/server_settings.h"

namespace qmx {

// Writes a backup of `office_database` into the new folder `folder`; what
// was written, for the administrator. AdminError (refused) when `folder`
// exists, (unreachable) when the database server cannot be reached.
std::string RunBackup(const ServerSettings& settings, const std::string& office_database,
                      const std::filesystem::path& folder);

// Asked with what a restore would replace; true: go on.
using RestoreConsent = std::function<bool(const std::string& what)>;

// Checks the backup in `folder` whole, then, with `consent`, puts it in place
// of `office_database`, the user-file folder and the reference store.
// AdminError (refused) with nothing changed when the backup is incomplete,
// damaged or foreign, DsQMX runs, or consent is not given.
std::string RunRestore(const ServerSettings& settings, const std::string& office_database,
                       const std::filesystem::path& folder, const RestoreConsent& consent);

// Consent from the command line: --yes gives it; without it the
// administrator is asked on a terminal, and refused elsewhere.
RestoreConsent CommandLineConsent(bool yes);

}  // namespace qmx
