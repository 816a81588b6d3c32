// The program wthorize: its command line, the conversion, and how the run ended.
#pragma once

#include <string>
#include <vector>

#include "run/conversion.h"

namespace wthorize {

// Exit statuses: a complete run; a failure ended it; a wrong command line; a complete run that
// passed over some inputs (-k).
inline constexpr int ExitComplete = 0;
inline constexpr int ExitFailure = 1;
inline constexpr int ExitUsage = 2;
inline constexpr int ExitInputsPassedOver = 3;
// A run stopped by SIGINT, SIGTERM or SIGHUP exits with this plus the signal's number (130 for
// Ctrl-C), as a shell reports a process that the signal ended.
inline constexpr int ExitSignalBase = 128;

// Makes the process safe to run in any surroundings: descriptors 0, 1 and 2 open (on /dev/null
// where they were closed), SIGPIPE and SIGXFSZ ignored so that such writes fail instead.
void PrepareProcess() noexcept;

// The program with the arguments after its name: checks the command line before any file is
// opened or created, runs the conversion, and after a failure prints the two-line failure report
// and one line on standard error saying why. A stop signal ends the run as a failure, with one
// line on standard error. Returns the exit status.
int RunWthorize(const std::vector<std::string>& args = {});

}  // namespace wthorize
