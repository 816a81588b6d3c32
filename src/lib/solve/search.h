// The search behind TEndgameSolver, built twice: once for every x86-64 (or other) processor,
// once with AVX2, BMI and LZCNT for the processors that have them (search_avx2.cc). The two are
// the same code and give the same results, nodes included; TEndgameSolver picks one at run time.
#pragma once

#include <atomic>
#include <cstdint>

#include "solve/transposition_table.h"

namespace wthorize::solve {

struct TRootResult {
  int Score = 0;
  unsigned BestBit = 64;  // 64: no move (the mover passes, or the game is over)
  uint64_t Nodes = 0;
};

// The root's first window lies around the look-ahead's value (from 13 empty squares on; below,
// the root has the whole window).
inline constexpr int GuessFromEvaluation = 1000;

// Solves the position with the table, whose generation the caller has started. Throws
// TSolveStopped (solve/endgame.h) when `stop` (may be nullptr) is found set. `guess`, a score
// where the root's first window lies, changes the nodes but never the score.
TRootResult SearchRoot(const TTranspositionTable& table, uint64_t own, uint64_t other,
                       const std::atomic<bool>* stop = nullptr, int guess = GuessFromEvaluation);

#ifdef WTHORIZE_SOLVE_AVX2
TRootResult SearchRootAvx2(const TTranspositionTable& table, uint64_t own, uint64_t other,
                           const std::atomic<bool>* stop = nullptr,
                           int guess = GuessFromEvaluation);
#endif

}  // namespace wthorize::solve
