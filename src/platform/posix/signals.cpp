/*
 * Turns SIGTERM, SIGINT and SIGHUP into calls of a callback on a thread of its own, which waits on
 * a signalfd and on a stop pipe. The signals must be blocked in every thread to reach the
 * signalfd, and new threads inherit the mask of their creator, so the watcher has to be built
 * before other threads start.
 */
#include "platform/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>
#include <thread>

namespace qmx::platform {

struct SignalWatcher::State {
  std::function<void()> on_signal;
  int signal_fd = -1;
  int stop_read = -1;
  int stop_write = -1;
  std::thread thread;

  void Loop() {
    std::array<pollfd, 2> entries{pollfd{signal_fd, POLLIN, 0}, pollfd{stop_read, POLLIN, 0}};
    for (;;) {
      if (poll(entries.data(), entries.size(), -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // Stop is looked at first, so a signal that arrives together with it is no longer reported.
      if (entries[1].revents != 0) return;
      signalfd_siginfo info;
      // Runs the callback on this thread; the destructor's join waits until it returns.
      if (read(signal_fd, &info, sizeof(info)) == static_cast<ssize_t>(sizeof(info))) on_signal();
    }
  }

  // Also closes what was opened so far when the watcher's constructor throws.
  ~State() {
    for (int fd : {signal_fd, stop_read, stop_write}) {
      if (fd >= 0) close(fd);
    }
  }
};

SignalWatcher::SignalWatcher(std::function<void()> on_signal) : state_(std::make_unique<State>()) {
  state_->on_signal = std::move(on_signal);
  // Applies to the whole process: writing to a closed pipe or socket then fails with EPIPE and
  // does not end the program.
  signal(SIGPIPE, SIG_IGN);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  // A closed terminal or a service manager's reload: end in order, not at once.
  sigaddset(&set, SIGHUP);
  if (int error = pthread_sigmask(SIG_BLOCK, &set, nullptr); error != 0) {
    throw std::system_error(error, std::generic_category(), "block signals");
  }
  state_->signal_fd = signalfd(-1, &set, SFD_CLOEXEC);
  if (state_->signal_fd < 0) throw std::system_error(errno, std::generic_category(), "signalfd");
  int stop[2];
  if (pipe2(stop, O_CLOEXEC) != 0) {
    throw std::system_error(errno, std::generic_category(), "signal watcher pipe");
  }
  state_->stop_read = stop[0];
  state_->stop_write = stop[1];
  state_->thread = std::thread([state = state_.get()] { state->Loop(); });
}

SignalWatcher::~SignalWatcher() {
  ssize_t ignored = write(state_->stop_write, "x", 1);
  (void)ignored;  // the pipe is empty and ours: the byte always fits
  state_->thread.join();
}

}  // namespace qmx::platform
