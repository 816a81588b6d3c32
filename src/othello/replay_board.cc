#include "othello/replay_board.h"

void StartReplay(TReplayBoard& board, const TBoard& start) { board.Cells = start; }

void ReplayMove(TReplayBoard& board, TCell mover, TSquare square) {
  PlayMove(board.Cells, mover, Opponent(mover), square);
}

int32_t ReplayCountMoves(const TReplayBoard& board, TCell colour) {
  return CountMoves(board.Cells, colour);
}

int32_t ReplayCountBlack(const TReplayBoard& board) { return CountBlack(board.Cells); }

TBoard ReplayPosition(const TReplayBoard& board) { return board.Cells; }
