// The command line of wthor-dump: the options, the files, and the texts of --help and --version.
//
// Options follow getopt_long's conventions and words: long options may be shortened to any
// prefix that names one option, take their argument as "--game=3" or "--game 3", and may come
// after the files; "--" ends the options; a lone "-" is a file name.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "dump/table.h"

namespace wthor_dump {

// The part of the given files that is listed: by default the games when a game database is
// given, else the player file, else the tournament file.
enum class TPart { Default, Games, Players, Tournaments };

// What is printed for players instead of a listing: nothing, the transcript of one game
// (--game), or the position after one of its moves (--board).
enum class TPicture { None, Transcript, Board };

struct TOptions {
  TFormat Format = TFormat::Text;
  TPart Part = TPart::Default;
  bool CheckOnly = false;  // --check: no listing, only the problems
  bool Raw = false;        // --raw: names as the bytes they are, not decoded from ISO-8859-1
  TPicture Picture = TPicture::None;
  size_t Game = 0;       // --game N, --board N:M: the game's number, from 1
  size_t Move = 0;       // --board N:M: the moves played, 0 for the start
  bool Svg = false;      // --svg: the picture as SVG
  bool Help = false;     // --help or -h: nothing else is done
  bool Version = false;  // --version: nothing else is done
  std::vector<std::string> Files;
};

// Reads `args` (the arguments after the program name); throws a cli::UsageFailure, with the
// reason (getopt_long's words for a wrong option), for a wrong option or argument, options that
// exclude each other, or no file.
TOptions ParseOptions(const std::vector<std::string>& args);

// The text of --help: the usage, the options, the columns of every listing, the exit statuses.
extern const std::string HelpText;

// The text of --version.
std::string VersionText();

}  // namespace wthor_dump
