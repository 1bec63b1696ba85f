// Running processes and starting programs: the operating-system side of the
// process lookup and shell start of the common routines.
#pragma once

#include <string>
#include <vector>

namespace qmx::platform {

struct ProcessEntry {
  long pid = 0;
  std::string exe_name;  // file-name part of the executable, as the system reports it
  std::string exe_path;  // full path of the executable; empty when it cannot be read
};

// Every process of the machine, in ascending process id (the snapshot order).
std::vector<ProcessEntry> ListProcesses();

// Starts `program` with `args` in `working_dir` (the current folder when empty)
// without waiting for it; a bare file name is looked up in `working_dir`. The
// program is detached from us: it never becomes our zombie and outlives us.
// Returns an empty text once the program runs, otherwise the system's reason.
std::string StartProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& working_dir);

// Raises this process's limit of open descriptors to the most the system
// allows it; the default (often 1,024) is below what a server with a
// thousand connections needs. A refusal leaves the limit as it was.
void RaiseOpenFileLimit();

// Files and folders that this process creates from now on are for its own
// account only (0600, 0700): uploads, results and stored documents hold the
// office's data. Programs it starts inherit the rule.
void KeepNewFilesPrivate();

// Whether standard output is a terminal, where a progress line can be
// rewritten in place (not a file or a pipe).
bool StandardOutputIsTerminal();

}  // namespace qmx::platform
