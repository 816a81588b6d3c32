#include "io/console.h"

#include <unistd.h>

#include <cerrno>

#include "io/failure.h"

namespace wthorize {

namespace {

constexpr size_t FlushThreshold = 64 * 1024;

std::string Pending;
std::string* Capture = nullptr;

}  // namespace

void ConsoleLine(std::string_view text) {
  std::string& out = Capture ? *Capture : Pending;
  out += text;
  out += "\r\n";
  if (!Capture && Pending.size() >= FlushThreshold) FlushConsole();
}

void FlushConsole() {
  size_t done = 0;
  while (done < Pending.size()) {
    ssize_t n = write(STDOUT_FILENO, Pending.data() + done, Pending.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int error = n < 0 ? errno : ENOSPC;
      Pending.clear();
      FailIo("FlushConsole while writing to standard output", error);
    }
    done += static_cast<size_t>(n);
  }
  Pending.clear();
}

void DiscardConsole() { Pending.clear(); }

void WriteConsoleNow(std::string_view text) noexcept {
  if (Capture) {
    Capture->append(text);
    return;
  }
  while (!text.empty()) {
    ssize_t n = write(STDOUT_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

void CaptureConsole(std::string* sink) { Capture = sink; }

}  // namespace wthorize
