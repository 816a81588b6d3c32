// The plain yardstick of the endgame solver: the final disc difference after perfect play, by
// the 10x10 rules of othello/board.h and nothing else, the empty squares going to the winner.
// Slow on purpose: every empty square is tried by playing it on a copy of the board.
#pragma once

#include <cstdint>

#include "othello/types.h"

namespace wthorize {

// The 10x10 board of Black's and White's discs, given as bitboards (a1 = bit 0, h8 = bit 63).
TBoard BoardOfDiscs(uint64_t black, uint64_t white);

// The other way: the squares of `board` that hold `cell`, as a bitboard (a1 = bit 0, h8 = bit 63).
uint64_t DiscsOf(const TBoard& board, TCell cell);

// The score of `mover` when neither side can move any more: its discs minus the other side's,
// the empty squares added to the winner's count.
int ReferenceFinalScore(const TBoard& board, TSide mover);

// Minimax over every line of play, no pruning: for a few empty squares only.
int MinimaxScore(const TBoard& board, TSide mover);

// The same value by minimax with alpha-beta pruning (fail-hard, moves in square order): what
// the differential tests compare the solver with, up to a dozen empty squares.
int ReferenceScore(const TBoard& board, TSide mover);

// The score clamped to alpha..beta (alpha < beta), by the same search with that window: far
// cheaper, and still a proof. Equal to `score` with the window score - 1..score + 1 exactly
// when the score is `score`.
int ReferenceScoreWithin(const TBoard& board, TSide mover, int alpha, int beta);

}  // namespace wthorize
