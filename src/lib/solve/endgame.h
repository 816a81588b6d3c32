// The exact endgame solver: the final disc difference after perfect play by both sides.
//
// A position is two bitboards in the layout of othello/replay_board.h (a1 = bit 0, h8 = bit 63):
// the discs of the side to move and of the other side. The score follows the standard rule of
// Othello: when neither side can move, the empty squares go to the winner, so every score is
// even. A solver object owns its transposition table and is used by one thread at a time. It
// keeps the table's memory between calls, but a call never uses what an earlier one stored:
// the score, the best move and the nodes of a position are the same whatever was solved before.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>

#include "othello/types.h"

namespace wthorize {

// The discs of the side to move and of the other side.
struct TPosition {
  uint64_t Mover = 0;
  uint64_t Opponent = 0;
};

struct TSolution {
  // The mover's final disc difference after perfect play by both sides, the empty squares going
  // to the winner: even, -64..64.
  int Score = 0;
  // A best move (square code 11..88); PassSquare when the mover must pass; TSquare{0} when
  // neither side can move.
  TSquare Best{0};
  uint64_t Nodes = 0;  // positions searched
};

// Thrown by TEndgameSolver::Solve when its stop flag was found set: the solve is abandoned, no
// result exists. The solver stays usable, and its next solve is as if this one never ran.
struct TSolveStopped : std::exception {
  const char* what() const noexcept override { return "the solve was stopped"; }
};

namespace solve {
class TTranspositionTable;
}

// One per thread; keeps its transposition table between calls.
class TEndgameSolver {
 public:
  // `tableBytes`: the memory of the transposition table, rounded down to a power of two of
  // entries (at least one bucket).
  explicit TEndgameSolver(size_t tableBytes = size_t{1} << 24);
  ~TEndgameSolver();
  TEndgameSolver(TEndgameSolver&&) noexcept;
  TEndgameSolver& operator=(TEndgameSolver&&) noexcept;

  // The exact solution. Mover and Opponent must not share a square. Throws TSolveStopped when
  // the stop flag is set at the start or becomes set during the search (it is looked at every
  // few thousand nodes, well within a millisecond).
  TSolution Solve(const TPosition& position);

  // The flag that stops the solves of this solver from another thread (nullptr: none, as at
  // the start). It must outlive the solves it may stop; it is read, never written. A flag never
  // set changes nothing: the same score, move and nodes.
  void SetStop(const std::atomic<bool>* stop) { Stop = stop; }

 private:
  std::unique_ptr<solve::TTranspositionTable> Table;
  const std::atomic<bool>* Stop = nullptr;
};

// Black's score in a WTHOR record for the mover's disc difference `score`: (64 + d) / 2, d the
// difference from Black's side.
uint8_t BlackScoreOf(int score, TSide mover);

}  // namespace wthorize
