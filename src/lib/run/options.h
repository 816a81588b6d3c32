// The command line of wthorize. Without arguments the program converts the working directory;
// everything else is an option that adds to that run or asks for something else.
//
// The parser follows getopt_long's conventions, whatever the environment says (POSIXLY_CORRECT
// included): options and files in any order, "--" ends the options, short options may be
// grouped ("-kz", "-j4"), a long option may be abbreviated to any unique prefix and takes its
// argument as "--name=ARG" or as the next word; the messages are getopt_long's. Every option is
// one entry of the table in options.cc, which also gives its line of --help.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/stats.h"

namespace wthorize {

struct TCommandLine {
  bool Help = false;
  bool Version = false;
  std::vector<std::string> Directories;     // -C, in turn: each relative to the one before
  std::vector<std::string> Files;           // exactly these inputs, in this order
  bool Decompress = false;                  // -z: also .ggf.gz, .ggf.bz2, .ggf.xz
  bool KeepGoing = false;                   // -k
  bool Quiet = false;                       // -q: nothing on standard output
  TStatsFormat Stats = TStatsFormat::None;  // --stats[=FORMAT]
  std::optional<bool> Progress;  // --progress / --no-progress; unset: when stderr is a terminal
  std::optional<unsigned> Jobs;  // -j; unset: the processors available
  std::string PlayersFrom;       // --players-from
  bool Sort = false;             // --sort: the listed inputs in bytewise name order
  bool Unique = false;           // --unique: a game text met before is passed over
  std::optional<uint16_t> Year;  // --year: the games' year in the header and the name
  bool ByYear = false;           // --by-year: one database per year of the games
  std::string Database;          // --database: the database's name ("" for GGS_YYYY.wtb)
  std::string Players;           // --players: the player file's name ("" for GGS.JOU)
  std::optional<std::string> Tournament;  // --tournament: also GGS.TRN with this name
  int Theoretical = 0;             // --theoretical DEPTH, 1..MaxTheoreticalDepth; 0: not given
  bool EmptiesToWinner = false;    // --empties-to-winner
  std::string SolveCache;          // --solve-cache FILE
  bool SolveOnly = false;          // --solve-only
  uint32_t Shard = 0, Shards = 1;  // --shard K/N: K - 1 and N
};

// Reads the arguments after the program's name. False, with a one-line reason in `error`, for an
// unknown or ambiguous option, a missing argument, an argument where none is allowed, or a
// value that the option cannot take. Bytes of the arguments that are control characters are
// shown escaped in `error`.
bool ParseCommandLine(const std::vector<std::string>& args, TCommandLine& line, std::string& error);

// The text of --help and of --version.
std::string UsageText();
std::string VersionText();

// The hint that follows a usage error.
inline constexpr const char* UsageHint = "Try 'wthorize --help' for more information.";

// The largest -j accepted.
inline constexpr unsigned MaxJobs = 1024;

// The deepest --theoretical and the most shards accepted.
inline constexpr int MaxTheoreticalDepth = 30;
inline constexpr uint32_t MaxShards = 1000000;

// Reads "K/N" with 1 <= K <= N <= MaxShards into K - 1 and N.
bool ParseShard(std::string_view text, uint32_t& shard, uint32_t& shards);

// The longest tournament name: a record of 26 bytes keeps its zero byte.
inline constexpr size_t TournamentNameLimit = 25;

}  // namespace wthorize
