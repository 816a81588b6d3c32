// The program's standard output: the report lines, the normalisation warning, the failure report.
//
// Lines are collected in one buffer and written to file descriptor 1 in large blocks; every line
// ends with CR LF whatever the platform. A failed or short write to standard output is a failure
// of the run (RunFailure), raised by the write that meets it.
#pragma once

#include <string>
#include <string_view>

namespace wthorize {

// Appends `text` and CR LF. May flush, and so may throw RunFailure.
void ConsoleLine(std::string_view text);

// Writes everything pending. Throws RunFailure when standard output cannot take it.
void FlushConsole();

// Drops pending output without writing it (after a failed flush, before the failure report).
void DiscardConsole();

// Writes `text` as it is, at once and without reporting a failure: the failure report itself,
// which has nowhere left to report to.
void WriteConsoleNow(std::string_view text) noexcept;

// While `sink` is set, lines go to *sink instead of standard output (tests, fuzz harnesses).
// nullptr restores standard output.
void CaptureConsole(std::string* sink);

}  // namespace wthorize
