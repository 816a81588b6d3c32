// The command line of wthor-dump: the options, the files, and the texts of --help and the usage.
#pragma once

#include <string>
#include <vector>

#include "dump/table.h"

namespace wthor_dump {

// The part of the given files that is listed: by default the games when a game database is
// given, else the player file, else the tournament file.
enum class TPart { Default, Games, Players, Tournaments };

struct TOptions {
  TFormat Format = TFormat::Text;
  TPart Part = TPart::Default;
  bool CheckOnly = false;  // --check: no listing, only the problems
  bool Help = false;       // --help or -h: nothing else is done
  bool Version = false;    // --version: nothing else is done
  std::vector<std::string> Files;
};

// Reads `args` (the arguments after the program name) into `options`; false, with the reason in
// `error`, for an unknown option, options that exclude each other, no file or more than three
// files. "--" ends the options; a lone "-" is a file name.
bool ParseOptions(const std::vector<std::string>& args, TOptions& options, std::string& error);

// The usage lines printed with a wrong command line.
extern const char* const UsageText;

// The text of --help: the usage, the options, the columns of every listing, the exit statuses.
extern const char* const HelpText;

}  // namespace wthor_dump
