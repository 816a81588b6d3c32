// The program's standard output: the report lines, the normalisation warning, the failure report.
//
// Every line ends with CR LF whatever the platform and is written as it is made, in one write,
// so that a run can be followed as it goes and a standard output that fails stops the run at
// once. A failed or short write is a failure of the run (RunFailure). A standard output that
// another program left non-blocking is waited for, not failed.
#pragma once

#include <string>
#include <string_view>

namespace wthorize {

// Writes `text` and CR LF. Throws RunFailure when standard output cannot take it, and
// RunStopped when a stop is asked for while it waits (io/stop_request.h). On a terminal the
// control bytes of `text` are shown escaped (io/shown.h); into a file or a pipe it goes as it is.
void ConsoleLine(std::string_view text);

// Whether standard output is a terminal (and not captured).
bool ConsoleIsTerminal();

// Writes `text` as it is, at once and without reporting a failure: the failure report itself,
// which has nowhere left to report to.
void WriteConsoleNow(std::string_view text) noexcept;

// Writes `text` as it is, at once; 0, or the errno value when standard output cannot take all
// of it: the texts of --help and --version, whose loss is a failure of the program.
int WriteConsoleText(std::string_view text) noexcept;

// While `quiet` is set (-q), ConsoleLine and WriteConsoleNow write nothing: a failure is still
// told by its line on standard error.
void QuietConsole(bool quiet);

// While `sink` is set, lines go to *sink instead of standard output (tests, fuzz harnesses).
// nullptr restores standard output.
void CaptureConsole(std::string* sink);

// Writes `text` to standard error as it is, at once, ignoring a failure: the messages beside the
// report (stderr lines, the progress line) must never end the run.
void WriteErrorNow(std::string_view text) noexcept;

// While `sink` is set, WriteErrorNow appends to *sink instead (tests).
void CaptureErrors(std::string* sink);

}  // namespace wthorize
