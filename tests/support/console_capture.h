// The converter's console (io/console.h) captured into a string for as long as the capture
// lives: what tests, fuzz targets and benchmarks read the report from; and standard output
// itself sent elsewhere for a while. Each is undone however the test ends, a failed assertion
// or an exception included.
#pragma once

#include <unistd.h>

#include <string>

#include "io/console.h"

namespace wthorize {

struct TConsoleCapture {
  std::string Text;  // every line since the capture began, CR LF included

  TConsoleCapture() { CaptureConsole(&Text); }
  ~TConsoleCapture() { CaptureConsole(nullptr); }
  TConsoleCapture(const TConsoleCapture&) = delete;
  TConsoleCapture& operator=(const TConsoleCapture&) = delete;
};

// What WriteErrorNow writes (the lines on standard error), captured likewise.
struct TErrorCapture {
  std::string Text;

  TErrorCapture() { CaptureErrors(&Text); }
  ~TErrorCapture() { CaptureErrors(nullptr); }
  TErrorCapture(const TErrorCapture&) = delete;
  TErrorCapture& operator=(const TErrorCapture&) = delete;
};

// The process's standard output on the descriptor `fd` until the redirection ends; `Done` tells
// whether it was made.
class TStdoutRedirection {
 public:
  explicit TStdoutRedirection(int fd) : Saved(dup(STDOUT_FILENO)) {
    Done = Saved >= 0 && dup2(fd, STDOUT_FILENO) == STDOUT_FILENO;
  }
  ~TStdoutRedirection() {
    if (Saved < 0) return;
    dup2(Saved, STDOUT_FILENO);
    close(Saved);
  }
  TStdoutRedirection(const TStdoutRedirection&) = delete;
  TStdoutRedirection& operator=(const TStdoutRedirection&) = delete;

  bool Done = false;

 private:
  int Saved;
};

}  // namespace wthorize
