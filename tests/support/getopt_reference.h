// The C library's getopt_long as the yardstick of the command-line parse (cli/command_line.h):
// both run over one table, each giving a trace of what it did, for a differential test and a
// fuzz target. getopt_long is glibc's here (its messages, its `optind = 0` restart).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "cli/command_line.h"

namespace wthorize {

// What a parse did: each option applied as "INDEX" or "INDEX=ARGUMENT" (INDEX in the table, no
// '=' for a null argument), in order; the operands when it read the whole line; the message of
// a refusal as getopt_long writes it ("PROGRAM: ...\n", the words as they came), else "".
struct TParseTrace {
  std::vector<std::string> Applied;
  std::vector<std::string> Operands;
  std::string Error;
  bool operator==(const TParseTrace&) const = default;
};

// A table of options whose names meet at their edges: prefixes of one another, letters and
// long names, every kind of argument.
extern const cli::TOptionEntry GetoptTable[8];

// The shared parse; its message unescaped is not given: it is as the parse shows it.
TParseTrace SharedParseTrace(const std::vector<std::string>& args,
                             std::span<const cli::TOptionEntry> table);

// getopt_long (not POSIXLY_CORRECT) with its messages caught; not thread-safe.
TParseTrace GetoptLongTrace(const std::vector<std::string>& args,
                            std::span<const cli::TOptionEntry> table);

}  // namespace wthorize
