#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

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

bool IsPidName(const char* name) {
  if (*name == '\0') return false;
  return std::all_of(name, name + std::strlen(name), [](char c) { return c >= '0' && c <= '9'; });
}

std::string ErrorText(int error) {
  return std::generic_category().message(error);
}

// Writes errno to the report pipe and ends the forked child. Only
// async-signal-safe calls are allowed between fork and exec.
[[noreturn]] void ReportAndExit(int report_fd, int error) {
  ssize_t ignored = write(report_fd, &error, sizeof(error));
  (void)ignored;
  _exit(127);
}

// The grandchild: gives the program a clean signal state (the parent may block
// or ignore signals for its own handling) and replaces itself with it.
[[noreturn]] void ExecInChild(int report_fd, const char* path, char* const* argv,
                              const char* working_dir) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &default_action, nullptr);
  if (*working_dir != '\0' && chdir(working_dir) != 0) ReportAndExit(report_fd, errno);
  execve(path, argv, environ);
  ReportAndExit(report_fd, errno);
}

}  // namespace

std::vector<ProcessEntry> ListProcesses() {
  std::vector<ProcessEntry> processes;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return processes;
  while (dirent* entry = readdir(proc)) {
    const char* name = entry->d_name;
    if (!IsPidName(name)) continue;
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

// The started program must outlive us and must not stay a zombie, since we
// never wait for it: a double fork hands it to init (or the nearest subreaper),
// and only the short-lived middle child is reaped here. A close-on-exec pipe
// carries the errno of a failed chdir, fork or exec back; end of file on it
// means the exec succeeded.
std::string StartProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& working_dir) {
  // A bare name is looked up in the working folder, which the child enters first.
  std::string path = program.find('/') == std::string::npos ? "./" + program : program;
  std::vector<std::string> owned = args;
  std::vector<char*> argv;
  argv.push_back(path.data());
  for (std::string& arg : owned) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return ErrorText(errno);
  pid_t middle = fork();
  if (middle < 0) {
    int error = errno;
    close(report[0]);
    close(report[1]);
    return ErrorText(error);
  }
  if (middle == 0) {
    close(report[0]);
    pid_t grandchild = fork();
    if (grandchild < 0) ReportAndExit(report[1], errno);
    if (grandchild == 0) ExecInChild(report[1], path.c_str(), argv.data(), working_dir.c_str());
    _exit(0);
  }
  close(report[1]);
  int error = 0;
  ssize_t got;
  do {
    got = read(report[0], &error, sizeof(error));
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
  }
  if (got == static_cast<ssize_t>(sizeof(error))) return ErrorText(error);
  return {};
}

void KeepNewFilesPrivate() {
  umask(077);
}

void RaiseOpenFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

bool StandardOutputIsTerminal() {
  return isatty(STDOUT_FILENO) == 1;
}

}  // namespace qmx::platform
