// The command line of wthor-solve: one table of options, from which both the parsing and the
// option lines of --help are made, and the texts of --help and --version.
#pragma once

#include <string>
#include <vector>

namespace wthor_solve {

inline constexpr unsigned MaxJobs = 1024;

struct TOptions {
  bool Json = false;
  bool Merge = false;  // --merge: Files are the output cache and its inputs
  unsigned Jobs = 1;
  bool Help = false;
  bool Version = false;
  std::vector<std::string> Files;  // none: standard input; "-" also names it
};

// Reads `args` (after the program name); throws a cli::UsageFailure with the message
// (getopt_long's wordings, control bytes escaped) for a wrong command line. Options and files
// may mix; "--" ends the options. --merge needs at least two files and excludes --json and -j.
TOptions ParseOptions(const std::vector<std::string>& args);

std::string HelpText();
std::string VersionText();

}  // namespace wthor_solve
