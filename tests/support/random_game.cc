/*
 * Finds legal moves by walking the bordered 10x10 board and plays whole games with them.
 * PlayRandomGame asks LegalMoves each turn, lets the caller's function choose, and has PlayMove
 * update the one board kept in the result.
 */
#include "support/random_game.h"

#include "othello/board.h"

namespace wthorize {

namespace {

bool Brackets(const TBoard& board, int cell, TCell mover, TCell other) {
  for (int32_t d : Directions) {
    int p = cell + d;
    // The neighbour must be the other side's, so at least one disc is enclosed. The Border frame
    // equals neither colour, which stops the walk without a range check.
    if (board[static_cast<size_t>(p)] != other) continue;
    while (board[static_cast<size_t>(p)] == other) p += d;
    if (board[static_cast<size_t>(p)] == mover) return true;
  }
  return false;
}

}  // namespace

std::vector<TSquare> LegalMoves(const TBoard& board, TSide mover) {
  const TCell own = CellOf(mover), other = CellOf(OtherSide(mover));
  std::vector<TSquare> moves;
  for (int cell = FirstWalkCell; cell <= LastWalkCell; ++cell)
    if (board[static_cast<size_t>(cell)] == Empty && Brackets(board, cell, own, other))
      moves.push_back(static_cast<TSquare>(cell));
  return moves;
}

TPlayedGame PlayRandomGame(const TBoard& start, TSide sideToMove, const TChooseMove& choose,
                           int32_t maxMoves) {
  TPlayedGame game;
  game.Final = start;
  TSide mover = sideToMove;
  while (game.Moves < maxMoves) {
    const std::vector<TSquare> moves = LegalMoves(game.Final, mover);
    if (moves.empty()) {
      // A pass is recorded only if the other side can move, so two never follow each other; passes
      // do not count towards maxMoves.
      if (LegalMoves(game.Final, OtherSide(mover)).empty()) break;
      game.Plies.push_back({PassSquare, mover});
      ++game.Passes;
    } else {
      const TSquare square = moves[choose(moves.size()) % moves.size()];
      PlayMove(game.Final, CellOf(mover), CellOf(OtherSide(mover)), square);
      game.Plies.push_back({square, mover});
      ++game.Moves;
    }
    mover = OtherSide(mover);
  }
  return game;
}

}  // namespace wthorize
