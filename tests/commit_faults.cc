// Preloaded into the converter by reliability_test: the file operations that a commit of the
// outputs is made of (fsync, rename, renameat2, unlink) are counted, and the one numbered
// COMMIT_FAULT_AT either fails with EIO (COMMIT_FAULT=fail) or kills the process before it is
// made (COMMIT_FAULT=kill), as a crash or a power cut would at that instant.
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<long> Calls{0};

// True when the call being made is to fail; does not return when it is to be killed.
bool FaultHere() {
  static const long at = [] {
    const char* text = std::getenv("COMMIT_FAULT_AT");
    return text ? std::atol(text) : 0L;
  }();
  if (at <= 0 || ++Calls != at) return false;
  const char* kind = std::getenv("COMMIT_FAULT");
  if (kind && std::strcmp(kind, "kill") == 0) raise(SIGKILL);
  errno = EIO;
  return true;
}

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int fsync(int fd) {
  static const auto next = Next<int (*)(int)>("fsync");
  return FaultHere() ? -1 : next(fd);
}

int rename(const char* from, const char* to) {
  static const auto next = Next<int (*)(const char*, const char*)>("rename");
  return FaultHere() ? -1 : next(from, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  static const auto next = Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  return FaultHere() ? -1 : next(fromDir, from, toDir, to, flags);
}

int unlink(const char* path) {
  static const auto next = Next<int (*)(const char*)>("unlink");
  return FaultHere() ? -1 : next(path);
}

}  // extern "C"
