// One run at a time in an output directory.
//
// A run takes the lock of every directory it writes outputs into before it creates anything
// there: an exclusive flock(2) on the file LockFileName in that directory, which holds the
// process id of the run that has it. A second run does not wait: it fails at once, naming the
// first one's process id, and has changed nothing. The lock goes with the process, however
// it ends; the file is removed by the run that holds it when it is done (a file left by a
// killed run is taken over by the next).
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "io/unique_fd.h"

namespace wthorize {

inline constexpr const char* LockFileName = ".wthorize.lock";

class TOutputLock {
 public:
  TOutputLock() = default;
  TOutputLock(TOutputLock&& other) noexcept;
  TOutputLock& operator=(TOutputLock&& other) noexcept;
  TOutputLock(const TOutputLock&) = delete;
  TOutputLock& operator=(const TOutputLock&) = delete;
  // Removes the lock files and lets go of the locks.
  ~TOutputLock();

  // Takes the lock of `directory` as well, unless it is held already (the same directory by
  // another path included). When another process holds it, throws RunFailure at `where` naming
  // that process; when the lock file cannot be created, throws the failure of creating the
  // output `output` (a read-only directory is the output's failure).
  void Add(const std::string& directory, std::string_view output, std::string_view where);

  // The directories locked, as they were given, in the order they were locked.
  const std::vector<std::string>& Directories() const { return Directories_; }

 private:
  struct THeld {
    TUniqueFd Fd;
    dev_t Device;
    ino_t Inode;
  };
  std::vector<THeld> Held_;
  std::vector<std::string> Directories_;
};

}  // namespace wthorize
