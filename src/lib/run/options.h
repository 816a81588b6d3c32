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

#include "run/conversion.h"

namespace wthorize {

// What the command line asks for: the run's own options, where each option of the run is set
// straight away, and what the program does around the run.
struct TCommandLine {
  bool Help = false;
  bool Version = false;
  std::vector<std::string> Directories;  // -C, in turn: each relative to the one before
  std::vector<std::string> Files;        // exactly these inputs, in this order
  bool Decompress = false;               // -z: also .ggf.gz, .ggf.bz2, .ggf.xz
  bool Quiet = false;                    // -q: nothing on standard output
  bool Sort = false;                     // --sort: the listed inputs in bytewise name order
  std::string PlayersFrom;               // --players-from: the file Run.InitialPlayers come from
  // Left open, the run has the processors available (-j) and a progress line when standard
  // error is a terminal (--progress, --no-progress).
  std::optional<unsigned> Jobs;
  std::optional<bool> Progress;
  // -k, --stats, --unique, --year, --by-year, --database, --players, --tournament,
  // --theoretical, --empties-to-winner, --solve-cache, --solve-only, --shard.
  TRunOptions Run;
};

// Reads the arguments after the program's name. Throws a cli::UsageFailure, its message one
// line, for an unknown or ambiguous option, a missing argument, an argument where none is
// allowed, a value that the option cannot take, or options that need others. Bytes of the
// arguments that are control characters are shown escaped in the message.
TCommandLine ParseCommandLine(const std::vector<std::string>& args);

// The text of --help and of --version.
std::string UsageText();
std::string VersionText();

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
