// The board the replay plays on: the results of the 10x10 rules of othello/board.h, faster.
//
// A position whose 64 squares hold only Empty, Black and White inside an all-Border frame is
// kept as two bitboards. Any other start position, and any move onto one of the 14 frame cells
// between 11 and 88 (which can put a disc on the frame), moves the replay onto the 10x10 board,
// where it stays. Does not allocate, does not throw.
#pragma once

#include <array>
#include <cstdint>

#include "othello/board.h"

namespace wthorize {

struct TReplayBoard {
  // Black's and White's discs, bit 8 * (row - 1) + column - 1 (a1 = bit 0, h8 = bit 63).
  std::array<uint64_t, 2> Discs;
  // True once the position lives in Cells under the 10x10 rules; Discs is then stale.
  bool OnCells;
  TBoard Cells;
};

// Sets the replay to the position `start`.
void StartReplay(TReplayBoard& board, const TBoard& start);

// PlayMove(position, CellOf(mover), Opponent(CellOf(mover)), square), for every code 0..255.
void ReplayMove(TReplayBoard& board, TSide mover, TSquare square);

// CountMoves(position, CellOf(side)).
int32_t ReplayCountMoves(const TReplayBoard& board, TSide side);

// CountBlack(position).
int32_t ReplayCountBlack(const TReplayBoard& board);

// The position reached, as a 10x10 board.
TBoard ReplayPosition(const TReplayBoard& board);

}  // namespace wthorize
