#include "othello/symmetry.h"

#include <gtest/gtest.h>

#include <string>

#include "game/normalize.h"
#include "support/squares.h"

namespace {

using namespace wthorize;

// "f5d6c3" as square codes in the first move slots.
TGameInfo GameOf(const std::string& moves) {
  TGameInfo game;
  for (TSquare move : MovesOf(moves)) game.Moves[game.MoveCount++] = move;
  return game;
}

TSymmetry SymmetryOf(int code) { return static_cast<TSymmetry>(code); }

TEST(Symmetry, EveryOpeningBecomesF5D6) {
  for (const char* opening : {"f5d6", "d3c5", "e6f4", "c4e3"}) {
    TGameInfo game = GameOf(opening);
    EXPECT_TRUE(NormalizeGame(game)) << opening;
    EXPECT_EQ(game.Moves[0], 56) << opening;
    EXPECT_EQ(game.Moves[1], 64) << opening;
    EXPECT_EQ(game.MoveCount, 2);
  }
}

TEST(Symmetry, OnlyTheFirstMoveDecides) {
  TGameInfo game = GameOf("d3f5");
  NormalizeGame(game);
  EXPECT_EQ(game.Moves[0], 56);
  EXPECT_EQ(game.Moves[1], TransformSquare(F5, TSymmetry::ReflectA8H1));
}

TEST(Symmetry, NoSymmetryKeepsTheMoves) {
  for (const char* moves : {"a1f5", ""}) {  // a first move no symmetry maps to f5; no move
    TGameInfo game = GameOf(moves);
    const TGameInfo before = game;
    EXPECT_FALSE(NormalizeGame(game));
    EXPECT_EQ(game.Moves, before.Moves);
  }
}

TEST(Symmetry, TransformSquareOverAllCodes) {
  int toF5[SymmetryCount] = {};
  for (int code = 0; code < 256; ++code) {
    const TSquare square = static_cast<TSquare>(code);
    EXPECT_EQ(TransformSquare(square, TSymmetry::Identity), square);
    for (int symmetry = 1; symmetry < SymmetryCount; ++symmetry) {
      const TSquare image = TransformSquare(square, SymmetryOf(symmetry));
      toF5[symmetry] += image == 56;
      if (code < BoardCells) {
        // A permutation of the 100 cells that keeps squares and frame apart, its own inverse.
        EXPECT_EQ(TransformSquare(image, SymmetryOf(symmetry)), square) << code << " " << symmetry;
        EXPECT_EQ(IsPlayingSquare(image), IsPlayingSquare(square)) << code << " " << symmetry;
      }
    }
  }
  // 34, 133, 232 by the first reflection; 65, 164 by the second; 43, 142, 241 by the half turn.
  EXPECT_EQ(toF5[1], 3);
  EXPECT_EQ(toF5[2], 2);
  EXPECT_EQ(toF5[3], 3);
  EXPECT_EQ(TransformSquare(TSquare{133}, SymmetryOf(1)), 56);
  EXPECT_EQ(TransformSquare(TSquare{164}, SymmetryOf(2)), 56);
  EXPECT_EQ(TransformSquare(TSquare{241}, SymmetryOf(3)), 56);
  // Codes of 100 and more: the half turn is the composition, not the direct formula.
  EXPECT_EQ(TransformSquare(TSquare{116}, SymmetryOf(1)), 28);
  EXPECT_EQ(TransformSquare(TSquare{116}, SymmetryOf(2)), 71);
  EXPECT_EQ(TransformSquare(TSquare{116}, SymmetryOf(3)), 82);
}

TEST(Symmetry, EachSymmetryKeepsTheStartPosition) {
  // d4 and e5 are White, d5 and e4 Black: each symmetry maps each pair onto itself.
  for (int symmetry = 0; symmetry < SymmetryCount; ++symmetry) {
    const TSquare d4 = TransformSquare(TSquare{44}, SymmetryOf(symmetry)),
                  e5 = TransformSquare(TSquare{55}, SymmetryOf(symmetry));
    const TSquare d5 = TransformSquare(TSquare{54}, SymmetryOf(symmetry)),
                  e4 = TransformSquare(TSquare{45}, SymmetryOf(symmetry));
    EXPECT_TRUE((d4 == 44 && e5 == 55) || (d4 == 55 && e5 == 44)) << symmetry;
    EXPECT_TRUE((d5 == 54 && e4 == 45) || (d5 == 45 && e4 == 54)) << symmetry;
  }
}

}  // namespace
