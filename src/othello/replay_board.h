// The board the replay plays on: the same results as the 10x10 rules of othello/board.h.
//
// Does not allocate, does not throw.
#pragma once

#include <cstdint>

#include "othello/board.h"

struct TReplayBoard {
  TBoard Cells;
};

void StartReplay(TReplayBoard& board, const TBoard& start);

// PlayMove(board, mover, Opponent(mover), square).
void ReplayMove(TReplayBoard& board, TCell mover, TSquare square);

// CountMoves(board, colour).
int32_t ReplayCountMoves(const TReplayBoard& board, TCell colour);

// CountBlack(board).
int32_t ReplayCountBlack(const TReplayBoard& board);

// The position reached, as a 10x10 board.
TBoard ReplayPosition(const TReplayBoard& board);
