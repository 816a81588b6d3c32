/*
 * Sends text to standard output or standard error through one retrying write loop, or into a
 * string when a capture is set. The capture pointers and the quiet flag are shared by the
 * functions here and read anew on each call, so a switch takes effect from the next write. Only
 * the line writer gives up on a stop request and throws; the others carry on through
 * interruptions.
 */
#include "io/console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "io/failure.h"
#include "io/shown.h"
#include "io/stop_request.h"

namespace wthorize {

namespace {

constexpr std::string_view Where = "ConsoleLine while writing to standard output";

// Not owned: the sink must outlive its capture, which ends by setting nullptr.
std::string* Capture = nullptr;
std::string* ErrorCapture = nullptr;
bool Quiet = false;

// Writes all of `text` to `fd`; 0, or the errno value of the failure (ENOSPC for a write that
// stored nothing). When `stoppable`, a write interrupted by a stop request gives up with EINTR.
int WriteFully(std::string_view text, int fd = STDOUT_FILENO, bool stoppable = false) noexcept {
  while (!text.empty()) {
    // Checked again after an interrupted write or poll, since both come back here.
    if (stoppable && StopSignal.load(std::memory_order_relaxed)) return EINTR;
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd out{fd, POLLOUT, 0};
      if (poll(&out, 1, -1) < 0 && errno != EINTR) return errno;
      continue;
    }
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    // After a short write, say 4 of 10 bytes, the next pass sends the remaining 6.
    text.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

}  // namespace

bool ConsoleIsTerminal() {
  static const bool terminal = isatty(STDOUT_FILENO) == 1;
  return !Capture && terminal;
}

void ConsoleLine(std::string_view text) {
  std::string line;
  line.reserve(text.size() + 2);
  if (ConsoleIsTerminal())
    line += Shown(text);
  else
    line += text;
  line += "\r\n";
  if (Quiet) return;
  if (Capture) {
    *Capture += line;
    return;
  }
  if (const int error = WriteFully(line, STDOUT_FILENO, true)) {
    // Comes first so that the EINTR of a stop is thrown as a stop, not reported as an output
    // failure.
    ThrowIfStopped();
    throw RunFailure(FailureKind::InputOutput, std::string(Where), OsReason(error),
                     std::string("standard output: ") + std::strerror(error));
  }
}

void WriteConsoleNow(std::string_view text) noexcept {
  if (Quiet) return;
  if (Capture) {
    Capture->append(text);
    return;
  }
  WriteFully(text);
}

int WriteConsoleText(std::string_view text) noexcept {
  // Quiet is not consulted here, so this text is written even under it.
  if (Capture) {
    Capture->append(text);
    return 0;
  }
  return WriteFully(text);
}

void QuietConsole(bool quiet) { Quiet = quiet; }

void CaptureConsole(std::string* sink) { Capture = sink; }

void WriteErrorNow(std::string_view text) noexcept {
  if (ErrorCapture) {
    ErrorCapture->append(text);
    return;
  }
  WriteFully(text, STDERR_FILENO);
}

void CaptureErrors(std::string* sink) { ErrorCapture = sink; }

}  // namespace wthorize
