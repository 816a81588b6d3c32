// The wthor-dump program: its arguments, the files it reads and its exit status.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace wthor_dump {

// Exit statuses: well-formed files listed; a malformed, unreadable or foreign file; wrong
// arguments.
inline constexpr int ExitListed = 0;
inline constexpr int ExitMalformed = 1;
inline constexpr int ExitUsage = 2;

// Runs the program with `args` (the arguments after the program name; see dump/options.h): reads
// every file, refuses them all when one is no WTHOR file, checks every file and lists one part of
// them (or pictures one game) to `out`. Every problem goes as one "wthor-dump: FILE: message"
// line to `err`: what is wrong in a file is reported and the others are still checked; a file
// that cannot be read, a game that cannot be pictured or a wrong command line ends the run (see
// dump/dump_failure.h). Returns the exit status; throws nothing but std::bad_alloc.
struct TDumpSurroundings {
  bool Utf8Locale = false;  // the locale's character set is UTF-8: text forms decode names
  bool Terminal = false;    // standard output is a terminal: text forms escape control bytes
};
int RunWthorDump(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 TDumpSurroundings surroundings = {});

}  // namespace wthor_dump
