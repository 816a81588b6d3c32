// The 10x10 board and the move rules of the replay.
//
// Plain functions over a board the caller owns: no state, no allocation, no exceptions. These
// are the reference rules; othello/replay_board.h gives the same results faster.
#pragma once

#include <cstdint>

#include "othello/types.h"

// Every cell Border: the board a start-position reader fills in.
TBoard BorderBoard();

// The standard start: White on d4 and e5, Black on d5 and e4, the other squares Empty.
TBoard StartBoard();

// Black for White, White for every other code.
constexpr TCell Opponent(TCell colour) { return colour == White ? Black : White; }

// Places mover's disc on `square` and flips every line of `other` discs that it brackets; when
// no line is bracketed the board is left exactly as it was. The square's own content is never
// looked at, so an occupied square is overwritten when something flips. Codes outside 11..88
// leave the board unchanged (their neighbours would lie outside the 100 cells).
void PlayMove(TBoard& board, TCell mover, TCell other, TSquare square);

// The number of Empty cells from 11 to 88 on which `colour` brackets at least one line.
int32_t CountMoves(const TBoard& board, TCell colour);

// The number of Black cells from 11 to 88 (a disc on an inner frame cell counts too).
int32_t CountBlack(const TBoard& board);
