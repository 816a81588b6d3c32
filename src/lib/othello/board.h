// The 10x10 board rules of the replay: the reference.
//
// Plain functions over a board the caller owns: no state, no allocation, no exceptions. A colour
// here is any cell code, as the rules are written over cells; othello/replay_board.h gives the
// same results faster for the two sides.
#pragma once

#include <cstdint>

#include "othello/types.h"

namespace wthorize {

// Black for White, White for every other code.
constexpr TCell Opponent(TCell colour) { return colour == White ? Black : White; }

// Places mover's disc on `square` and flips every line of `other` discs that it brackets; when
// it brackets nothing, the board stays as it was. The square itself is never examined, so an
// occupied square is played like an empty one. Codes outside 11..88 leave the board unchanged
// (their neighbours would lie outside the 100 cells).
void PlayMove(TBoard& board, TCell mover, TCell other, TSquare square);

// The number of Empty cells from 11 to 88 on which `colour` brackets at least one line.
int32_t CountMoves(const TBoard& board, TCell colour);

// The number of Black cells from 11 to 88 (a disc on an inner frame cell counts too).
int32_t CountBlack(const TBoard& board);

}  // namespace wthorize
