/*
 * Writes report lines to standard output and failure text to standard error, either of which can
 * be diverted into a string. Three file-wide variables choose the route at each call. ConsoleLine
 * raises a failed write, while the noexcept functions drop it.
 */
#include "io/console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "io/failure.h"

namespace wthorize {

namespace {

constexpr std::string_view Where = "ConsoleLine while writing to standard output";

std::string* Capture = nullptr;
std::string* ErrorCapture = nullptr;
bool Quiet = false;

// Writes all of `text` to `fd`; 0, or the errno value of the failure (ENOSPC for a write that
// stored nothing).
int WriteAll(std::string_view text, int fd = STDOUT_FILENO) noexcept {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A full non-blocking descriptor is waited for without a time limit instead of spinning; an
      // interrupted poll just leads to another write.
      pollfd out{fd, POLLOUT, 0};
      if (poll(&out, 1, -1) < 0 && errno != EINTR) return errno;
      continue;
    }
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    // A write may take only part: if 4 of 10 bytes went out, the next turn offers the other 6.
    text.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

}  // namespace

void ConsoleLine(std::string_view text) {
  std::string line;
  line.reserve(text.size() + 2);
  line += text;
  line += "\r\n";
  // Tested before Capture, so a quiet console sends nothing to a sink either.
  if (Quiet) return;
  if (Capture) {
    *Capture += line;
    return;
  }
  if (const int error = WriteAll(line)) FailIo(Where, error);
}

void WriteConsoleNow(std::string_view text) noexcept {
  // Unlike a report line, this text is not lost when quiet: it moves to the error route.
  if (Quiet) return WriteErrorNow(text);
  if (Capture) {
    Capture->append(text);
    return;
  }
  WriteAll(text);
}

void QuietConsole(bool quiet) { Quiet = quiet; }

void CaptureConsole(std::string* sink) { Capture = sink; }

void WriteErrorNow(std::string_view text) noexcept {
  if (ErrorCapture) {
    ErrorCapture->append(text);
    return;
  }
  WriteAll(text, STDERR_FILENO);
}

void CaptureErrors(std::string* sink) { ErrorCapture = sink; }

}  // namespace wthorize
