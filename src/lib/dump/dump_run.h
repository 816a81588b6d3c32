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

// Reads the whole file at `path` into `bytes` through the converter's input reading (a regular
// file only); false, with the message in `reason` ("cannot open x.wtb: No such file or
// directory"), when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& reason);

// Runs the program with `args` (the arguments after the program name; see dump/options.h): reads
// every file, refuses them all when one is no WTHOR file, checks every file and lists one part of
// them (or pictures one game) to `out`. Every problem goes as one "wthor-dump: FILE: message"
// line to `err`. Returns the exit status.
struct TDumpSurroundings {
  bool Utf8Locale = false;  // the locale's character set is UTF-8: text forms decode names
  bool Terminal = false;    // standard output is a terminal: text forms escape control bytes
};
int RunWthorDump(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 TDumpSurroundings surroundings = {});

}  // namespace wthor_dump
