/*
 * Scores Othello positions by searching to the end of the game, with plain minimax or with
 * alpha-beta, from the mover's point of view. Both searches try squares through Play, negate the
 * opponent's score, and value a finished game with ReferenceFinalScore. BoardOfDiscs and DiscsOf
 * convert between boards and 64-bit disc sets, using the same order of squares.
 */
#include "support/endgame_reference.h"

#include <algorithm>

#include "othello/board.h"

namespace wthorize {

namespace {

// A move is legal exactly when PlayMove places a disc: only an empty square that brackets a
// line does. The search tries every empty square that way, so it needs no move rule of its own.
bool Play(const TBoard& board, TSide mover, int cell, TBoard& next) {
  // Without this check an occupied square would pass the test below, as it is not Empty either.
  if (board[cell] != Empty) return false;
  next = board;
  PlayMove(next, CellOf(mover), CellOf(OtherSide(mover)), TSquare(cell));
  return next[cell] != Empty;
}

int Minimax(const TBoard& board, TSide mover, bool passed) {
  // One below the lowest possible score, so it still stands after the loop only if no move was
  // legal.
  int best = -65;
  TBoard next;
  for (int cell = FirstWalkCell; cell <= LastWalkCell; ++cell)
    if (Play(board, mover, cell, next))
      best = std::max(best, -Minimax(next, OtherSide(mover), false));
  if (best != -65) return best;
  if (passed) return ReferenceFinalScore(board, mover);
  // A pass keeps the board and hands over the turn; a second one in a row ends the game.
  return -Minimax(board, OtherSide(mover), true);
}

// Fail-hard: the score clamped to alpha..beta.
int AlphaBeta(const TBoard& board, TSide mover, int alpha, int beta, bool passed) {
  bool moved = false;
  TBoard next;
  for (int cell = FirstWalkCell; cell <= LastWalkCell; ++cell) {
    if (!Play(board, mover, cell, next)) continue;
    moved = true;
    // The window is negated and swapped for the opponent: 2..10 becomes -10..-2.
    alpha = std::max(alpha, -AlphaBeta(next, OtherSide(mover), -beta, -alpha, false));
    if (alpha >= beta) return beta;
  }
  if (moved) return alpha;
  if (passed) return std::clamp(ReferenceFinalScore(board, mover), alpha, beta);
  return -AlphaBeta(board, OtherSide(mover), -beta, -alpha, true);
}

}  // namespace

// Bit 10 is row 2, column 3. A bit set in both words becomes Black.
TBoard BoardOfDiscs(uint64_t black, uint64_t white) {
  TBoard board = BorderBoard();
  for (int bit = 0; bit < 64; ++bit) {
    const TSquare square = SquareAt(bit / 8 + 1, bit % 8 + 1);
    board[square] = black >> bit & 1 ? Black : white >> bit & 1 ? White : Empty;
  }
  return board;
}

uint64_t DiscsOf(const TBoard& board, TCell cell) {
  uint64_t discs = 0;
  for (int bit = 0; bit < 64; ++bit)
    discs |= uint64_t{board[SquareAt(bit / 8 + 1, bit % 8 + 1)] == cell} << bit;
  return discs;
}

int ReferenceFinalScore(const TBoard& board, TSide mover) {
  int own = 0, other = 0;
  for (int row = 1; row <= 8; ++row)
    for (int column = 1; column <= 8; ++column) {
      const TCell cell = board[SquareAt(row, column)];
      own += cell == CellOf(mover);
      other += cell == CellOf(OtherSide(mover));
    }
  const int empties = 64 - own - other;
  // Empty squares go to the winner: 30 to 20 with 14 empty scores 24. A draw stays 0.
  if (own > other) return own - other + empties;
  if (own < other) return own - other - empties;
  return 0;
}

int MinimaxScore(const TBoard& board, TSide mover) { return Minimax(board, mover, false); }

int ReferenceScore(const TBoard& board, TSide mover) {
  // The window spans all scores, so clamping changes none.
  return AlphaBeta(board, mover, -64, 64, false);
}

// Needs alpha below beta. A result equal to alpha means that score or less, one equal to beta that
// score or more; only those between are exact.
int ReferenceScoreWithin(const TBoard& board, TSide mover, int alpha, int beta) {
  return AlphaBeta(board, mover, alpha, beta, false);
}

}  // namespace wthorize
