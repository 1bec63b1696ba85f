#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "platform/program_path.h"

namespace qmx::platform {

std::unique_ptr<InstanceLock> InstanceLock::TryAcquire(std::string_view name) {
  std::filesystem::path path = EnsureRunFolder() / (std::string(name) + ".lock");
  // Close-on-exec: a program we start must not inherit the lock and hold it
  // after we end.
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "lock " + path.string());
  int result;
  do {
    result = flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) return nullptr;
    throw std::system_error(error, std::generic_category(), "lock " + path.string());
  }
  return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

// The file stays: removing it would let a second starter lock a new file
// while a third still waits on the old one.
InstanceLock::~InstanceLock() {
  close(fd_);
}

}  // namespace qmx::platform
