// The conversion run: every "*.ggf" file of the working directory into "GGS_2002.wtb" and
// "GGS.JOU", with the progress report on standard output.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ggf/conversion.h"

// The names of the working directory's entries that match "*.ggf" ignoring letter case, every
// kind of entry and hidden ones included, in the order the directory listing yields them. A
// directory that cannot be listed gives no names.
std::vector<std::string> ListGgfFiles();

struct TRunOptions {
  int32_t PlayerLimit = PlayerNumberLimit;  // names the player file can hold (lowered by tests)
  std::function<void()> BetweenPasses;      // called after the header is written (tests)
};

// The whole run in the working directory. Throws RunFailure at the first failure; the database
// then holds what was written up to it, and "GGS.JOU" is untouched unless it was being written.
void ConvertWorkingDirectory(const TRunOptions& options = {});

// The program: runs the conversion, flushes the report; after a failure prints the two-line
// failure report. Returns the exit status, 0 or 1.
int RunWthorize();
