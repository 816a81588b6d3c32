// The random legal-game player of the test support: the differential tests and fuzz targets that
// play its games are only as strong as its idea of a legal move.
#include "support/random_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "othello/board.h"
#include "support/squares.h"

namespace {

using namespace wthorize;

// The Empty cells from 11 to 88 where PlayMove changes the board: legality by the rules alone.
std::vector<TSquare> MovesThatChangeTheBoard(const TBoard& board, TSide mover) {
  std::vector<TSquare> moves;
  // The range takes in frame cells such as 19 and 20 between the rows; while they hold Border, the
  // Empty check skips them.
  for (int cell = FirstWalkCell; cell <= LastWalkCell; ++cell) {
    // PlayMove overwrites an occupied square when a line flips, so without this check such a
    // square would pass for a legal move.
    if (board[static_cast<size_t>(cell)] != Empty) continue;
    TBoard after = board;
    PlayMove(after, CellOf(mover), CellOf(OtherSide(mover)), static_cast<TSquare>(cell));
    // A move that brackets nothing leaves the board exactly as it was, so a difference means at
    // least one disc flipped.
    if (after != board) moves.push_back(static_cast<TSquare>(cell));
  }
  return moves;
}

TEST(RandomGame, LegalMovesOfTheStart) {
  // Vector equality compares order too: the moves are expected by ascending cell, d3 = 34, c4 =
  // 43, f5 = 56, e6 = 65.
  EXPECT_EQ(LegalMoves(StandardStart, TSide::Black), MovesOf("d3c4f5e6"));
  EXPECT_EQ(LegalMoves(StandardStart, TSide::White), MovesOf("e3f4c5d6"));
}

TEST(RandomGame, LegalMovesAreTheMovesThatChangeTheBoard) {
  std::mt19937 random(3);
  for (int n = 0; n < 2000; ++n) {
    TBoard board = BorderBoard();
    for (int row = 1; row <= 8; ++row)
      for (int column = 1; column <= 8; ++column)
        board[SquareAt(row, column)] = static_cast<TCell>(random() % 3);
    // Now and then discs on the frame cells between the rows, which walks run through.
    if (n % 4 == 0)
      for (int row = 1; row < 8; ++row) board[SquareAt(row, 9)] = static_cast<TCell>(random() % 4);
    for (TSide side : {TSide::Black, TSide::White})
      ASSERT_EQ(LegalMoves(board, side), MovesThatChangeTheBoard(board, side)) << "board " << n;
  }
}

TEST(RandomGame, PlaysLegalTurnsToTheEnd) {
  std::mt19937 random(4);
  // The remainder needs a count above 0, so the player may ask for a choice only when there is a
  // legal move.
  const TChooseMove choose = [&](size_t count) { return random() % count; };
  int passes = 0;
  for (int n = 0; n < 300; ++n) {
    const TPlayedGame game = PlayRandomGame(StandardStart, TSide::Black, choose);
    // The game is replayed on a separate board, so each ply is checked against the position it was
    // played from.
    TBoard board = StandardStart;
    TSide mover = TSide::Black;
    int32_t moves = 0;
    for (const TPly& ply : game.Plies) {
      ASSERT_EQ(ply.Mover, mover) << "game " << n;
      const std::vector<TSquare> legal = LegalMoves(board, mover);
      // A pass is right only if the mover has no move and the other side has one; when neither can
      // move, the game ends without a pass.
      if (ply.Square == PassSquare) {
        ASSERT_TRUE(legal.empty()) << "game " << n;
        ASSERT_FALSE(LegalMoves(board, OtherSide(mover)).empty()) << "game " << n;
      } else {
        ASSERT_NE(std::find(legal.begin(), legal.end(), ply.Square), legal.end()) << "game " << n;
        PlayMove(board, CellOf(mover), CellOf(OtherSide(mover)), ply.Square);
        ++moves;
      }
      // The turn changes after a pass as well, since a pass is a ply of its own.
      mover = OtherSide(mover);
    }
    EXPECT_EQ(board, game.Final) << "game " << n;
    // Neither count can be negative, so a sum of 0 means that both sides are out of moves.
    EXPECT_EQ(CountMoves(board, Black) + CountMoves(board, White), 0) << "game " << n;
    EXPECT_EQ(game.Moves, moves) << "game " << n;
    EXPECT_EQ(game.Passes, static_cast<int32_t>(game.Plies.size()) - moves) << "game " << n;
    passes += game.Passes;
  }
  // Without a pass in the 300 games, the branch for PassSquare above would have checked nothing.
  EXPECT_GT(passes, 0);  // some games needed a pass
}

TEST(RandomGame, StopsAfterTheGivenMovesAndRepeatsForTheSameChoices) {
  // Index 0 takes the first legal move, for White at the start e3, the lowest cell.
  const TChooseMove first = [](size_t) { return size_t{0}; };
  const TPlayedGame fiveMoves = PlayRandomGame(StandardStart, TSide::White, first, 5);
  ASSERT_EQ(fiveMoves.Moves, 5);
  EXPECT_EQ(fiveMoves.Plies.front().Mover, TSide::White);
  EXPECT_EQ(fiveMoves.Plies.front().Square, Sq("e3"));
  const TPlayedGame whole = PlayRandomGame(StandardStart, TSide::White, first);
  ASSERT_GT(whole.Moves, 5);
  for (size_t i = 0; i < fiveMoves.Plies.size(); ++i) {
    EXPECT_EQ(whole.Plies[i].Square, fiveMoves.Plies[i].Square) << i;
    EXPECT_EQ(whole.Plies[i].Mover, fiveMoves.Plies[i].Mover) << i;
  }
}

}  // namespace
