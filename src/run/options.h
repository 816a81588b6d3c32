// The command line of wthorize. Without arguments the program converts the working directory;
// everything else is an option that adds to that run or asks for something else.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wthorize {

struct TCommandLine {
  bool Help = false;
  bool Version = false;
  std::string Directory;           // -C: change to it first
  std::vector<std::string> Files;  // exactly these inputs, in this order
  bool Decompress = false;         // -z: also .ggf.gz, .ggf.bz2, .ggf.xz
  bool KeepGoing = false;          // -k
  bool Stats = false;              // --stats
  std::optional<bool> Progress;    // --progress / --no-progress; unset: when stderr is a terminal
  std::optional<unsigned> Jobs;    // -j; unset: the processors available
  std::string PlayersFrom;         // --players-from
  int Theoretical = 0;             // --theoretical DEPTH, 1..MaxTheoreticalDepth; 0: not given
  bool EmptiesToWinner = false;    // --empties-to-winner
  std::string SolveCache;          // --solve-cache FILE
  bool SolveOnly = false;          // --solve-only
  uint32_t Shard = 0, Shards = 1;  // --shard K/N: K - 1 and N
};

// The deepest --theoretical and the most shards accepted.
inline constexpr int MaxTheoreticalDepth = 30;
inline constexpr uint32_t MaxShards = 1000000;

// Reads "K/N" with 1 <= K <= N <= MaxShards into K - 1 and N.
bool ParseShard(const char* text, uint32_t& shard, uint32_t& shards);

// Reads the arguments after the program's name. False, with a one-line reason in `error`, for an
// unknown option, a missing argument or a malformed one.
bool ParseCommandLine(const std::vector<std::string>& args, TCommandLine& line, std::string& error);

// The text of --help and of --version.
std::string UsageText();
std::string VersionText();

// The hint that follows a usage error.
inline constexpr const char* UsageHint = "Try 'wthorize --help' for more information.";

// The largest -j accepted.
inline constexpr unsigned MaxJobs = 1024;

}  // namespace wthorize
