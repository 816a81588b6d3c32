// A file descriptor with one owner: closed when its owner goes, however the run ends.
//
// The close of a descriptor that is given up (a failure unwinding the run) is not reported, so
// that the first failure stays the one reported; a close whose failure matters is made with
// Close(), which gives the descriptor up whatever close(2) answers.
#pragma once

#include <unistd.h>

#include <utility>

namespace wthorize {

class TUniqueFd {
 public:
  TUniqueFd() = default;
  explicit TUniqueFd(int fd) : Fd_(fd) {}
  TUniqueFd(TUniqueFd&& other) noexcept : Fd_(std::exchange(other.Fd_, -1)) {}
  TUniqueFd& operator=(TUniqueFd&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.Fd_, -1));
    return *this;
  }
  TUniqueFd(const TUniqueFd&) = delete;
  TUniqueFd& operator=(const TUniqueFd&) = delete;
  ~TUniqueFd() { Reset(); }

  int Get() const { return Fd_; }
  bool IsOpen() const { return Fd_ >= 0; }

  // Closes what it holds without a report and takes `fd`.
  void Reset(int fd = -1) noexcept {
    if (Fd_ >= 0) ::close(Fd_);
    Fd_ = fd;
  }

  // Closes what it holds: close(2)'s result (0, or -1 with errno set); 0 when nothing is held.
  int Close() noexcept { return Fd_ < 0 ? 0 : ::close(std::exchange(Fd_, -1)); }

 private:
  int Fd_ = -1;
};

}  // namespace wthorize
