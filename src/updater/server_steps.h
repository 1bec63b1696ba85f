// The updater's dealings with the running servers: closing them before a
// server program is replaced, running them again at the end (bt_Excute),
// and the ways back to the previous version: when a replaced database server
// does not come up, and on the administrator's request.
#pragma once

#include <string>

#include "updater/installation_backup.h"
#include "updater/job_context.h"

namespace qmx::up {

// Tells the servers to close ("Close" to the message server when its window
// is alive, which closes the database server itself; otherwise to the
// database server) and waits for both windows to go away, a dot more on
// `cp949_label` at every look. False when a window is still alive after the
// limit, or the program is ending.
bool CloseServers(const JobContext& job, const std::string& cp949_label);

// Runs the servers again. `closed`: both were closed to replace a server
// program, and the database server is started (it starts the message
// server). When it then does not open its window in time and `backup` holds
// the installation's old files, they are put back and it is started again.
// Otherwise a running message server is told "Complete", a running database
// server without a message server is asked to start one, and a database
// server that does not run is started.
void StartServers(const JobContext& job, bool closed, InstallationBackup& backup);

struct RollbackResult {
  bool restored = false;
  std::string report;  // code page 949
};

// Closes the servers as an installation does, puts the backup's old files
// back and runs the servers again; servers that were closed are started
// whatever happened.
RollbackResult RollBack(const JobContext& job, InstallationBackup& backup);

}  // namespace qmx::up
