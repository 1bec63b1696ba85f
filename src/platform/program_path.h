// Where this program and its run-time files live, and what another process
// was started with.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qmx::platform {

// The folder of this program's executable file.
std::filesystem::path ExecutableFolder();

// $TARVO_RUN_DIR, else /run/tarvo: instance locks and window endpoints.
std::filesystem::path RunFolder();

// The run folder, created (one level, mode 0700) when it is missing. Throws
// std::system_error when it cannot be created.
std::filesystem::path EnsureRunFolder();

// The command line of process `pid`, the program first; empty when it cannot
// be read.
std::vector<std::string> ProcessArguments(long pid);

}  // namespace qmx::platform
