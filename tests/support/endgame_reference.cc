#include "support/endgame_reference.h"

#include <algorithm>
#include <vector>

#include "othello/board.h"
#include "support/random_game.h"

namespace wthorize {

namespace {

TBoard Played(const TBoard& board, TSide mover, TSquare square) {
  TBoard next = board;
  PlayMove(next, CellOf(mover), CellOf(OtherSide(mover)), square);
  return next;
}

int Minimax(const TBoard& board, TSide mover, bool passed) {
  const std::vector<TSquare> moves = LegalMoves(board, mover);
  if (moves.empty()) {
    if (passed) return ReferenceFinalScore(board, mover);
    return -Minimax(board, OtherSide(mover), true);
  }
  int best = -64;
  for (const TSquare square : moves)
    best = std::max(best, -Minimax(Played(board, mover, square), OtherSide(mover), false));
  return best;
}

int AlphaBeta(const TBoard& board, TSide mover, int alpha, int beta, bool passed) {
  const std::vector<TSquare> moves = LegalMoves(board, mover);
  if (moves.empty()) {
    if (passed) return std::clamp(ReferenceFinalScore(board, mover), alpha, beta);
    return -AlphaBeta(board, OtherSide(mover), -beta, -alpha, true);
  }
  for (const TSquare square : moves) {
    alpha = std::max(
        alpha, -AlphaBeta(Played(board, mover, square), OtherSide(mover), -beta, -alpha, false));
    if (alpha >= beta) return beta;
  }
  return alpha;
}

}  // namespace

TBoard BoardOfDiscs(uint64_t black, uint64_t white) {
  TBoard board = BorderBoard();
  for (int bit = 0; bit < 64; ++bit) {
    const TSquare square = SquareAt(bit / 8 + 1, bit % 8 + 1);
    board[square] = black >> bit & 1 ? Black : white >> bit & 1 ? White : Empty;
  }
  return board;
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
  if (own > other) return own - other + empties;
  if (own < other) return own - other - empties;
  return 0;
}

int MinimaxScore(const TBoard& board, TSide mover) { return Minimax(board, mover, false); }

int ReferenceScore(const TBoard& board, TSide mover) {
  return AlphaBeta(board, mover, -64, 64, false);
}

}  // namespace wthorize
