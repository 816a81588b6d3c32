#include "io/output_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "io/failure.h"
#include "io/files.h"

namespace wthorize {

namespace {

std::string LockPathIn(const std::string& directory) { return directory + "/" + LockFileName; }

// The process id written in the lock file at `fd`, as text ("" when it holds none).
std::string HolderOf(int fd) {
  char text[32] = {};
  const ssize_t n = pread(fd, text, sizeof text - 1, 0);
  std::string holder;
  for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i) holder += text[i];
  return holder;
}

// The directory as a person finds it again: from the root, where it can be resolved.
std::string ShownDirectory(const std::string& directory) {
  char* resolved = realpath(directory.c_str(), nullptr);
  if (!resolved) return directory;
  std::string shown = resolved;
  std::free(resolved);
  return shown;
}

}  // namespace

TOutputLock::TOutputLock(TOutputLock&& other) noexcept
    : Held_(std::exchange(other.Held_, {})), Directories_(std::exchange(other.Directories_, {})) {}

TOutputLock& TOutputLock::operator=(TOutputLock&& other) noexcept {
  if (this != &other) {
    TOutputLock old(std::move(*this));
    Held_ = std::exchange(other.Held_, {});
    Directories_ = std::exchange(other.Directories_, {});
  }
  return *this;
}

TOutputLock::~TOutputLock() {
  // Removed while still held: a run that opens the file meanwhile finds it gone once it has the
  // lock, and takes a new one (Add).
  for (size_t i = Held_.size(); i-- > 0;) {
    unlink(LockPathIn(Directories_[i]).c_str());
    Held_[i].Fd.Reset();
  }
}

void TOutputLock::Add(const std::string& directory, std::string_view output,
                      std::string_view where) {
  struct stat place;
  if (stat(directory.c_str(), &place) != 0) FailFileCall(where, "creating", output);
  for (const THeld& held : Held_)
    if (held.Device == place.st_dev && held.Inode == place.st_ino) return;
  const std::string path = LockPathIn(directory);
  for (;;) {
    constexpr int Flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    TUniqueFd lock(open(path.c_str(), O_RDWR | O_CREAT | Flags, 0644));
    // Another user's lock file (a shared directory): a lock is taken on a file read alone.
    if (!lock.IsOpen() && errno == EACCES) {
      lock.Reset(open(path.c_str(), O_RDONLY | Flags));
      if (!lock.IsOpen()) errno = EACCES;  // the directory's reason, not the missing file's
    }
    // A directory or a link in the lock file's place is named itself: the output is not at fault.
    if (!lock.IsOpen() && (errno == EISDIR || errno == ELOOP)) FailFileCall(where, "creating", path);
    if (!lock.IsOpen()) FailFileCall(where, "creating", output);
    const int fd = lock.Get();
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      const std::string holder = error == EWOULDBLOCK ? HolderOf(fd) : "";
      lock.Reset();
      if (error != EWOULDBLOCK) FailFile(where, "locking", path, error);
      const std::string run =
          holder.empty() ? "another wthorize run" : "another wthorize run (process " + holder + ")";
      const std::string shown = ShownDirectory(directory);
      throw RunFailure(FailureKind::InputOutput, FileAction(where, "locking", shown),
                       "It is in use by " + run,
                       run + " is writing the outputs in " + shown + "; nothing was changed");
    }
    // The file may have been removed by the run that held it, between the open and the lock:
    // a lock on a file of that name counts, not on one that is gone.
    struct stat opened, named;
    if (fstat(fd, &opened) == 0 && lstat(path.c_str(), &named) == 0 &&
        opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
      const std::string pid = std::to_string(getpid()) + "\n";
      if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // The lock holds without the process id in it; only a second run's message is poorer.
      }
      Held_.push_back({std::move(lock), place.st_dev, place.st_ino});
      Directories_.push_back(directory);
      return;
    }
  }
}

}  // namespace wthorize
