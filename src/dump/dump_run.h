// The wthor-dump program: its arguments, the files it reads and its exit status.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace wthor_dump {

// Exit statuses: a well-formed file listed; a malformed or unreadable file; wrong arguments.
inline constexpr int ExitListed = 0;
inline constexpr int ExitMalformed = 1;
inline constexpr int ExitUsage = 2;

// Reads the whole file at `path` into `bytes`; false, with the system's reason in `reason`, when
// it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& reason);

// Runs the program with `args` (the arguments after the program name): the listing goes to
// `out`, every problem as one "wthor-dump: FILE: message" line to `err`. Returns the exit status.
int RunWthorDump(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace wthor_dump
