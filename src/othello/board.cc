/*
 * Applies the move rules by stepping through a cell array, one direction at a time. A run of
 * opposing discs ends at the first cell holding anything else, so the Border frame stops it at the
 * edge.
 */
#include "othello/board.h"

TBoard BorderBoard() {
  TBoard board;
  board.fill(Border);
  return board;
}

TBoard StartBoard() {
  TBoard board = BorderBoard();
  for (int row = 1; row <= 8; ++row)
    for (int column = 1; column <= 8; ++column) board[SquareAt(row, column)] = Empty;
  board[SquareAt(4, 4)] = White;
  board[SquareAt(5, 5)] = White;
  board[SquareAt(5, 4)] = Black;
  board[SquareAt(4, 5)] = Black;
  return board;
}

void PlayMove(TBoard& board, TCell mover, TCell other, TSquare square) {
  if (square < FirstWalkCell || square > LastWalkCell) return;
  bool flipped = false;
  for (int32_t d : Directions) {
    int32_t p = square + d;
    while (board[p] == other) p += d;
    if (board[p] != mover) continue;
    // Black on 34 at the start: step +10 passes White on 44 and meets Black on 54, so 44 flips. A
    // neighbour that is already mover's flips nothing and leaves `flipped` alone.
    for (p = square + d; board[p] == other; p += d) {
      board[p] = mover;
      flipped = true;
    }
  }
  if (flipped) board[square] = mover;
}

int32_t CountMoves(const TBoard& board, TCell colour) {
  const TCell opp = Opponent(colour);
  int32_t count = 0;
  for (int32_t i = FirstWalkCell; i <= LastWalkCell; ++i) {
    if (board[i] != Empty) continue;
    for (int32_t d : Directions) {
      if (board[i + d] != opp) continue;
      int32_t p = i + 2 * d;
      while (board[p] == opp) p += d;
      if (board[p] == colour) {
        ++count;
        // One bracketed line is enough; going on would count the square again.
        break;
      }
    }
  }
  return count;
}

int32_t CountBlack(const TBoard& board) {
  int32_t count = 0;
  for (int32_t i = FirstWalkCell; i <= LastWalkCell; ++i) count += board[i] == Black;
  return count;
}
