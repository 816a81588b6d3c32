/*
 * Plays and counts moves by walking outward from a square; no walk tests bounds, because the first
 * cell of another code, such as the Border frame, ends it.
 */
#include "othello/board.h"

namespace wthorize {

void PlayMove(TBoard& board, TCell mover, TCell other, TSquare square) {
  if (square < FirstWalkCell || square > LastWalkCell) return;
  bool flipped = false;
  for (int32_t d : Directions) {
    int32_t p = square + d;
    while (board[p] == other) p += d;
    if (board[p] != mover) continue;
    // Black on 56 of the standard start passes White on 55, meets Black on 54, and so flips 55.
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
        // Without this, a square that brackets two lines would count twice.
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

}  // namespace wthorize
