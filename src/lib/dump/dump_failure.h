// How wthor-dump stops short: a failure is thrown once, where it arises, with the file it
// concerns and why; it is caught only where the program starts (RunWthorDump), which writes its
// one line to standard error and returns exit status 1. A wrong command line (the options, or
// files that cannot go together) is the programs' common cli::UsageFailure: exit status 2, its
// line followed by the hint to --help.
//
// A failure of the input reading (a file that cannot be opened or read) is the converter's own
// RunFailure; DumpFailure is the same kind of object, so that the entry reads both alike. A
// finding (a record that is wrong, a file among several that is no WTHOR file) is no failure: it
// is reported and the run goes on.
#pragma once

#include <string>

#include "io/failure.h"

namespace wthor_dump {

struct DumpFailure : wthorize::RunFailure {
  // `file` is the file it concerns ("" for none), `reason` what is wrong ("no game 3: the
  // database holds 2 games").
  DumpFailure(std::string file, std::string reason);
};

// Throws the failure of `file` ("" for none) for `reason`.
[[noreturn]] void FailDump(std::string file, std::string reason);

// The line on standard error without the program's name and without escapes: "FILE: reason",
// the reason alone when the failure names no file, and the operating system's words for a
// failed file call ("cannot open x.wtb: No such file or directory").
std::string FailureLine(const wthorize::RunFailure& failure);

}  // namespace wthor_dump
