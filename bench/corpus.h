// Synthetic GGS archives for the benchmarks: random games in the archive's one-game-per-line
// style, a pool of player names, and the pathological single-line files.
//
// Everything is deterministic: game i of a corpus depends only on the seed and i (so games can
// be made on several threads in any order), the player pool only on the seed and its size.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "othello/types.h"
#include "support/random_game.h"

namespace wthorize {

// splitmix64: small, fast, good enough for random games.
struct TRng {
  uint64_t State;

  explicit TRng(uint64_t seed) : State(seed) {}
  uint64_t Next() {
    uint64_t z = (State += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // Uniform in 0..n-1 (n >= 1, below 2^32).
  uint32_t Below(uint32_t n) {
    return static_cast<uint32_t>(((Next() >> 32) * static_cast<uint64_t>(n)) >> 32);
  }
  // True with probability percent / 100.
  bool Percent(uint32_t percent) { return Below(100) < percent; }
  // Uniform in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
};

// A random legal 8x8 game from `start` (Black or White to move) until neither side can move: the
// test support's player (support/random_game.h), drawing its choices from `rng`.
TPlayedGame PlayRandomGame(TRng& rng, const TBoard& start, TSide sideToMove);

// The GGF "BO" value of an 8x8 position: "8 <8 rows> <* or O>".
std::string BoardText(const TBoard& board, TSide sideToMove);

// Player names of varied styles and lengths (some over 20 bytes), distinct ignoring case.
struct TPlayerPool {
  std::vector<std::string> Names;
  std::vector<uint32_t> Order;  // a permutation: the order in which the coverage games meet them
};

TPlayerPool MakePlayerPool(uint64_t seed, int32_t count);

struct TCorpusOptions {
  uint64_t Seed = 1;
  int64_t Games = 1000;
  // Shares in percent; what is left over is non-standard games.
  uint32_t CompletePercent = 75;
  uint32_t IncompletePercent = 15;
  uint32_t CaseVariantPercent = 4;  // a name written in another letter case
};

struct TCorpusStats {
  int64_t Games = 0;
  int64_t Complete = 0;          // standard 8x8, played to the end: the games the converter exports
  int64_t Incomplete = 0;        // standard 8x8, resigned or lost on time
  int64_t NonStandard = 0;       // TY 8r, s8r18 or 10
  int64_t WithPasses = 0;        // complete games holding at least one pass
  int64_t EndedWithEmpties = 0;  // complete games ending before the board was full
  int64_t CaseVariants = 0;      // names written in another letter case than the pool's
  int64_t Bytes = 0;
  std::vector<bool> PlayersSeen;  // by pool index

  void Add(const TCorpusStats& other);
};

// Appends game `index` of the corpus, one line ending in "\n".
void AppendGame(const TCorpusOptions& options, const TPlayerPool& pool, int64_t index,
                std::string& out, TCorpusStats& stats);

// One line of exactly `bytes` bytes counting its "\n": a game header and move tags, never ";)".
std::string LongLineWithoutClose(uint64_t seed, const TPlayerPool& pool, size_t bytes);

// One line of exactly `bytes` bytes counting its "\n": "(;" repeated.
std::string RepeatedOpenLine(size_t bytes);

// One line of exactly `bytes` bytes counting its "\n" (or just the game, when that is longer): one
// complete standard game whose moves are followed by alternating pass tags up to the size, then
// ";)". The converter exports it; its replay reads every tag, since passes are not stored.
std::string LongGameLine(uint64_t seed, const TPlayerPool& pool, size_t bytes);

}  // namespace wthorize
