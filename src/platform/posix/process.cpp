#include "platform/process.h"

#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

extern char** environ;

namespace qmx::platform {
namespace {

std::string ReadLink(const std::string& path) {
  std::string target(4096, '\0');
  ssize_t size = readlink(path.c_str(), target.data(), target.size());
  if (size < 0) return {};
  target.resize(static_cast<size_t>(size));
  // A replaced executable reads as "path (deleted)"; it is still the process's image.
  const std::string deleted = " (deleted)";
  if (target.ends_with(deleted)) target.resize(target.size() - deleted.size());
  return target;
}

// The name the kernel keeps for a process whose executable link we may not read.
std::string CommandName(long pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

}  // namespace

std::vector<ProcessEntry> ListProcesses() {
  std::vector<ProcessEntry> processes;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return processes;
  while (dirent* entry = readdir(proc)) {
    const char* name = entry->d_name;
    if (*name == '\0' || !std::all_of(name, name + std::strlen(name), ::isdigit)) continue;
    ProcessEntry process;
    process.pid = std::stol(name);
    process.exe_path = ReadLink(std::string("/proc/") + name + "/exe");
    if (process.exe_path.empty()) {
      process.exe_name = CommandName(process.pid);
      if (process.exe_name.empty()) continue;  // ended while we looked
    } else {
      process.exe_name = process.exe_path.substr(process.exe_path.rfind('/') + 1);
    }
    processes.push_back(std::move(process));
  }
  closedir(proc);
  std::sort(processes.begin(), processes.end(),
            [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; });
  return processes;
}

std::string StartProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& working_dir) {
  std::string path = program;
  if (path.find('/') == std::string::npos) path = working_dir + "/" + program;
  if (access(path.c_str(), X_OK) != 0) return std::strerror(errno);

  std::vector<char*> argv;
  argv.push_back(path.data());
  std::vector<std::string> owned = args;
  for (std::string& arg : owned) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, working_dir.c_str());
  pid_t pid = 0;
  int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? std::string() : std::strerror(rc);
}

}  // namespace qmx::platform
