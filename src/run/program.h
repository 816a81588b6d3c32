// The program wthorize: converts the working directory and reports how the run ended.
#pragma once

#include "run/conversion.h"

namespace wthorize {

// The whole run in the working directory: list the "*.ggf" entries, then run the sequence.
void ConvertWorkingDirectory(const TRunOptions& options = {});

// The program: runs the conversion and flushes the report; after a failure flushes what is
// pending and prints the two-line failure report. Returns the exit status, 0 or 1.
int RunWthorize();

}  // namespace wthorize
