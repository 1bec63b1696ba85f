/*
 * Starts a program with posix_spawn and collects its exit code. The ChildProcess constructor
 * prepares arguments, environment, signal state and descriptors, and keeps the pid. WaitFor polls
 * that pid and stores the exit code on reaping the child, which can happen only once. The stored
 * code then answers later calls and tells the destructor that nothing is left to kill.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <system_error>
#include <thread>

extern char** environ;

namespace qmx::platform {
namespace {

// Our environment with the overrides put over it, as NAME=value texts.
std::vector<std::string> ChildEnvironment(
    const std::vector<std::pair<std::string, std::string>>& overrides) {
  // The map holds one value per name, so an override replaces our value instead of adding a second
  // entry: PATH=/bin with the override PATH=/opt gives just PATH=/opt.
  std::map<std::string, std::string> values;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // Cuts at the first "=", so "A=b=c" becomes the name A with the value "b=c".
    const char* eq = std::strchr(*entry, '=');
    if (eq == nullptr) continue;
    values[std::string(*entry, static_cast<size_t>(eq - *entry))] = eq + 1;
  }
  for (const auto& [name, value] : overrides) values[name] = value;
  std::vector<std::string> texts;
  for (const auto& [name, value] : values) texts.push_back(name + "=" + value);
  return texts;
}

// The pointers borrow the buffers of `texts`, which must stay alive and unchanged until the spawn
// returns. The closing null marks the end of the array for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Undoes what our own signal handling set up (blocked SIGTERM and SIGINT,
// ignored SIGPIPE), so that the child starts with a clean signal state.
class SpawnAttributes {
 public:
  // An exec keeps the signal mask and ignored signals, so both are reset explicitly. Without the
  // two flags posix_spawn would disregard the mask and the default set.
  SpawnAttributes() {
    posix_spawnattr_init(&attributes_);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigfillset(&defaults);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setsigdefault(&attributes_, &defaults);
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  const posix_spawnattr_t* Get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

class FileActions {
 public:
  // A child gets standard input, output and error only: no socket, lock or
  // file of ours outlives us in it.
  FileActions() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
  }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  // Actions run in the child in the order added. Standard error is duplicated from the already
  // opened output, so both share one file offset and don't overwrite each other. Earlier content
  // of the file is cut off.
  void RedirectOutput(const std::string& path) {
    posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions_, STDOUT_FILENO, STDERR_FILENO);
  }
  const posix_spawn_file_actions_t* Get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

}  // namespace

// Adds the flag to those already set. It takes effect at exec, so it also covers programs started
// without FileActions.
void SetNotInherited(int native_handle) {
  int flags = fcntl(native_handle, F_GETFD);
  if (flags < 0 || fcntl(native_handle, F_SETFD, flags | FD_CLOEXEC) != 0) {
    throw std::system_error(errno, std::generic_category(), "close-on-exec");
  }
}

// True means only that the signal could be sent, not that the process has ended. `pid` must be
// positive, as kill takes zero and negative numbers for process groups.
bool RequestEnd(long pid) {
  return kill(static_cast<pid_t>(pid), SIGTERM) == 0;
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const ChildOptions& options) {
  std::vector<std::string> argv_texts{program};
  argv_texts.insert(argv_texts.end(), args.begin(), args.end());
  std::vector<std::string> env_texts = ChildEnvironment(options.environment);
  std::vector<char*> argv = Pointers(argv_texts);
  std::vector<char*> envp = Pointers(env_texts);
  SpawnAttributes attributes;
  FileActions actions;
  if (!options.output_file.empty()) actions.RedirectOutput(options.output_file);
  pid_t pid = 0;
  // posix_spawn returns the error number instead of setting errno, and takes the path as given
  // without searching PATH.
  int error =
      posix_spawn(&pid, program.c_str(), actions.Get(), attributes.Get(), argv.data(), envp.data());
  if (error != 0) throw std::system_error(error, std::generic_category(), "start " + program);
  pid_ = pid;
}

// Once the exit code is known the child is reaped and its pid may belong to another process, so no
// signal may go out. Otherwise the wait after SIGKILL keeps a zombie from staying behind, and is
// repeated when a signal interrupts it.
ChildProcess::~ChildProcess() {
  if (exit_code_) return;
  kill(static_cast<pid_t>(pid_), SIGKILL);
  while (waitpid(static_cast<pid_t>(pid_), nullptr, 0) < 0 && errno == EINTR) {
  }
}

// Looks before checking the deadline, so a zero timeout still gets one try. Between tries it
// sleeps 10 ms, and may thus return slightly late.
std::optional<int> ChildProcess::WaitFor(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!exit_code_) {
    int status = 0;
    pid_t done = waitpid(static_cast<pid_t>(pid_), &status, WNOHANG);
    if (done == pid_) {
      // An exit with 3 gives 3; an end by SIGKILL (9) gives 137.
      exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else if (done < 0 && errno != EINTR) {
      throw std::system_error(errno, std::generic_category(), "wait for child");
    } else if (std::chrono::steady_clock::now() >= deadline) {
      break;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  return exit_code_;
}

}  // namespace qmx::platform
