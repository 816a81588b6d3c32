// The program wthorize: converts the working directory and reports how the run ended.
#pragma once

#include "run/conversion.h"

namespace wthorize {

// Makes the process safe to run in any surroundings: descriptors 0, 1 and 2 open (on /dev/null
// where they were closed), SIGPIPE and SIGXFSZ ignored so that such writes fail instead.
void PrepareProcess() noexcept;

// The whole run in the working directory: list the "*.ggf" entries, then run the sequence.
void ConvertWorkingDirectory(const TRunOptions& options = {});

// The program: prepares the process and runs the conversion; after a failure prints the
// two-line failure report. Returns the exit status, 0 or 1.
int RunWthorize();

}  // namespace wthorize
