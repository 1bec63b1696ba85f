/*
 * Replaces a file so that the target name leads either to the old content or to the whole new
 * content. Both entry points fill a part file in the target's own folder, then flush it, close it,
 * rename it over the target and flush the folder, in that order. Errors surface as
 * std::system_error, and one raised before the rename leaves the target as it was.
 */
#include "platform/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>

namespace qmx::platform {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void ThrowErrno(const std::string& what, const fs::path& path) {
  throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

// A name beside `target` that no other writer picks:
// "<target name>.<random>.part".
fs::path PartFileBeside(const fs::path& target) {
  thread_local std::mt19937_64 random{std::random_device{}()};
  // Longest case: a dot, 16 hex digits, ".part" and the terminator make 23 bytes.
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%016llx.part", static_cast<unsigned long long>(random()));
  fs::path part = target;
  // += extends the file name, where /= would add a path level. The part thus shares the target's
  // folder, and rename() does not have to cross file systems.
  part += suffix;
  return part;
}

// Owns a descriptor; the part file it belongs to is removed unless it was
// moved over its target, so that a failure leaves nothing beside the target.
class PartFile {
 public:
  PartFile(fs::path path, fs::perms mode) : path_(std::move(path)) {
    // With O_EXCL a name that already exists is an error, so no other file is overwritten. 0600
    // keeps the content private until the wanted mode is set.
    fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0) ThrowErrno("create", path_);
    // Set after creation: the mode given to open() is narrowed by the umask.
    if (fchmod(fd_, static_cast<mode_t>(mode & fs::perms::all)) != 0) Fail("chmod");
  }
  ~PartFile() {
    if (fd_ >= 0) close(fd_);
    if (!kept_) unlink(path_.c_str());
  }
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  void Write(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t written = write(fd_, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) Fail("write");
      // write() may take fewer bytes than asked; the loop goes on with the rest.
      bytes.remove_prefix(static_cast<size_t>(written));
    }
  }

  // Flushes and closes the file, then renames it over `target`.
  void MoveOver(const fs::path& target) {
    if (fsync(fd_) != 0) Fail("flush");
    const int fd = fd_;
    // Cleared before close() so that the destructor does not close the number again: Linux frees
    // it even when close() reports an error, and another thread may already have it.
    fd_ = -1;
    if (close(fd) != 0) ThrowErrno("close", path_);
    if (rename(path_.c_str(), target.c_str()) != 0)
      ThrowErrno("rename to " + target.string(), path_);
    kept_ = true;
    SyncFolderOf(target);
  }

  static void SyncFolderOf(const fs::path& file) {
    // The rename is an entry in the folder, which the file's own fsync does not cover. A bare name
    // such as "a.db" has no parent part and means the current folder.
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) ThrowErrno("open folder", folder);
    const int result = fsync(fd);
    // Saved because close() may overwrite errno.
    const int error = errno;
    close(fd);
    if (result != 0)
      throw std::system_error(error, std::generic_category(), "flush " + folder.string());
  }

 private:
  [[noreturn]] void Fail(const std::string& what) { ThrowErrno(what, path_); }

  fs::path path_;
  int fd_ = -1;
  bool kept_ = false;
};

}  // namespace

void WriteFileDurably(const fs::path& target, std::string_view bytes, fs::perms mode) {
  PartFile part(PartFileBeside(target), mode);
  part.Write(bytes);
  part.MoveOver(target);
}

void CopyFileDurably(const fs::path& source, const fs::path& target, fs::perms mode) {
  const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) ThrowErrno("open", source);
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{in};
  PartFile part(PartFileBeside(target), mode);
  std::array<char, 64 * 1024> buffer;
  for (;;) {
    const ssize_t got = read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ThrowErrno("read", source);
    if (got == 0) break;
    part.Write(std::string_view(buffer.data(), static_cast<size_t>(got)));
  }
  part.MoveOver(target);
}

}  // namespace qmx::platform
