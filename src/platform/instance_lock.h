// One instance per machine and run folder: an exclusive lock on
// "<run folder>/<name>.lock", held while the object lives.
#pragma once

#include <memory>
#include <string_view>

namespace qmx::platform {

class InstanceLock {
 public:
  // Takes the lock; nullptr when another holder has it (also another
  // InstanceLock of this process). Throws std::system_error when the run
  // folder or the lock file cannot be opened.
  static std::unique_ptr<InstanceLock> TryAcquire(std::string_view name);

  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

 private:
  explicit InstanceLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace qmx::platform
