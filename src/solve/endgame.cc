/*
 * Solves an Othello position exactly by searching to the end of the game, with no depth limit.
 * Solve handles the root, where the best move must be remembered, and AlphaBeta scores what
 * follows. Scores are from the side to move, so each step down swaps the two bitboards and negates
 * the result.
 */
#include "solve/endgame.h"

#include <algorithm>

#include "solve/bitboard.h"

namespace wthorize {

using namespace solve;

class TTranspositionTable {};

namespace {

// Negamax with fail-soft alpha-beta: a value at or below alpha is an upper bound, one at or
// above beta a lower bound, anything between exact. `passed`: the other side has just passed.
int AlphaBeta(uint64_t own, uint64_t other, int alpha, int beta, bool passed, uint64_t& nodes) {
  ++nodes;
  uint64_t moves = LegalMoves(own, other);
  if (moves == 0) {
    // A second pass in a row means that neither side can move, so the game is over.
    if (passed) return FinalScore(own, other);
    return -AlphaBeta(other, own, -beta, -alpha, true, nodes);
  }
  // Lies below the lowest possible score, -64, so the first move tried always replaces it.
  int best = -65;
  for (; moves != 0; moves &= moves - 1) {
    const unsigned bit = unsigned(std::countr_zero(moves));
    const uint64_t flips = Flips(bit, own, other);
    const int value = -AlphaBeta(other & ~flips, own | flips | BitOf(bit), -beta,
                                 -std::max(alpha, best), false, nodes);
    if (value > best) {
      best = value;
      if (best >= beta) break;
    }
  }
  return best;
}

}  // namespace

TEndgameSolver::TEndgameSolver(size_t) : Table(std::make_unique<TTranspositionTable>()) {}
// Defaulted here, where TTranspositionTable is complete, because deleting it through the
// unique_ptr needs the full type.
TEndgameSolver::~TEndgameSolver() = default;
TEndgameSolver::TEndgameSolver(TEndgameSolver&&) noexcept = default;
TEndgameSolver& TEndgameSolver::operator=(TEndgameSolver&&) noexcept = default;

TSolution TEndgameSolver::Solve(const TPosition& position) {
  TSolution solution;
  const uint64_t own = position.Mover, other = position.Opponent;
  uint64_t moves = LegalMoves(own, other);
  solution.Nodes = 1;
  if (moves == 0) {
    if (LegalMoves(other, own) == 0) {
      solution.Score = FinalScore(own, other);
      solution.Best = TSquare{0};
    } else {
      solution.Score = -AlphaBeta(other, own, -64, 64, true, solution.Nodes);
      solution.Best = PassSquare;
    }
    return solution;
  }
  int best = -65;
  for (; moves != 0; moves &= moves - 1) {
    const unsigned bit = unsigned(std::countr_zero(moves));
    const uint64_t flips = Flips(bit, own, other);
    // The first move gets the full window, as -best is 65. Once best is 10, a move worth 10 or
    // less returns only an upper bound no higher than 10. The strict comparison below then keeps
    // the earlier move, so ties go to the lowest bit.
    const int value =
        -AlphaBeta(other & ~flips, own | flips | BitOf(bit), -64, -best, false, solution.Nodes);
    if (value > best) {
      best = value;
      solution.Best = SquareOfBit(bit);
    }
  }
  solution.Score = best;
  return solution;
}

// Turns a disc difference into black's discs out of 64: a score of 10 for White as mover gives (64
// - 10) / 2 = 27.
uint8_t BlackScoreOf(int score, TSide mover) {
  const int difference = mover == TSide::Black ? score : -score;
  return static_cast<uint8_t>((64 + difference) / 2);
}

}  // namespace wthorize
