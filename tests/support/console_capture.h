// The converter's console (io/console.h) captured into a string for as long as the capture
// lives: what tests, fuzz targets and benchmarks read the report from.
#pragma once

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

}  // namespace wthorize
