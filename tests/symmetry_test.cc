#include "othello/symmetry.h"

#include <gtest/gtest.h>

#include <string>

#include "io/console.h"

namespace {

// "f5d6c3" as square codes in the first move slots.
TGameInfo GameOf(const std::string& moves) {
  TGameInfo game;
  for (size_t i = 0; i + 1 < moves.size(); i += 2)
    game.Moves[game.MoveCount++] = SquareAt(moves[i + 1] - '0', moves[i] - 'a' + 1);
  return game;
}

struct ConsoleCapture {
  std::string Out;
  ConsoleCapture() { CaptureConsole(&Out); }
  ~ConsoleCapture() { CaptureConsole(nullptr); }
};

TEST(Symmetry, EveryOpeningBecomesF5D6) {
  for (const char* opening : {"f5d6", "d3c5", "e6f4", "c4e3"}) {
    ConsoleCapture console;
    TGameInfo game = GameOf(opening);
    EXPECT_TRUE(NormalizeGame(game)) << opening;
    EXPECT_EQ(game.Moves[0], 56) << opening;
    EXPECT_EQ(game.Moves[1], 64) << opening;
    EXPECT_EQ(game.MoveCount, 2);
    EXPECT_EQ(console.Out, "");
  }
}

TEST(Symmetry, OnlyTheFirstMoveDecides) {
  ConsoleCapture console;
  TGameInfo game = GameOf("d3f5");
  NormalizeGame(game);
  EXPECT_EQ(game.Moves[0], 56);
  EXPECT_EQ(game.Moves[1], TransformSquare(56, 1));
}

TEST(Symmetry, NoSymmetryPrintsTheErrorLineAndKeepsTheMoves) {
  for (const char* moves : {"a1f5", ""}) {  // a first move no symmetry maps to f5; no move
    ConsoleCapture console;
    TGameInfo game = GameOf(moves);
    const TGameInfo before = game;
    EXPECT_FALSE(NormalizeGame(game));
    EXPECT_EQ(game.Moves, before.Moves);
    EXPECT_EQ(console.Out, "ERROR: I could not konvert moves to E5!\r\n");
  }
}

TEST(Symmetry, TransformSquareOverAllCodes) {
  int toF5[SymmetryCount] = {};
  for (int code = 0; code < 256; ++code) {
    const TSquare square = static_cast<TSquare>(code);
    EXPECT_EQ(TransformSquare(square, 0), square);
    for (int symmetry = 1; symmetry < SymmetryCount; ++symmetry) {
      const TSquare image = TransformSquare(square, symmetry);
      toF5[symmetry] += image == 56;
      if (code < BoardCells) {
        // A permutation of the 100 cells that keeps squares and frame apart, its own inverse.
        EXPECT_EQ(TransformSquare(image, symmetry), square) << code << " " << symmetry;
        EXPECT_EQ(IsPlayingSquare(image), IsPlayingSquare(square)) << code << " " << symmetry;
      }
    }
  }
  // 34, 133, 232 by the first reflection; 65, 164 by the second; 43, 142, 241 by the half turn.
  EXPECT_EQ(toF5[1], 3);
  EXPECT_EQ(toF5[2], 2);
  EXPECT_EQ(toF5[3], 3);
  EXPECT_EQ(TransformSquare(133, 1), 56);
  EXPECT_EQ(TransformSquare(164, 2), 56);
  EXPECT_EQ(TransformSquare(241, 3), 56);
  // Codes of 100 and more: the half turn is the composition, not the direct formula.
  EXPECT_EQ(TransformSquare(116, 1), 28);
  EXPECT_EQ(TransformSquare(116, 2), 71);
  EXPECT_EQ(TransformSquare(116, 3), 82);
}

TEST(Symmetry, EachSymmetryKeepsTheStartPosition) {
  // d4 and e5 are White, d5 and e4 Black: each symmetry maps each pair onto itself.
  for (int symmetry = 0; symmetry < SymmetryCount; ++symmetry) {
    const TSquare d4 = TransformSquare(44, symmetry), e5 = TransformSquare(55, symmetry);
    const TSquare d5 = TransformSquare(54, symmetry), e4 = TransformSquare(45, symmetry);
    EXPECT_TRUE((d4 == 44 && e5 == 55) || (d4 == 55 && e5 == 44)) << symmetry;
    EXPECT_TRUE((d5 == 54 && e4 == 45) || (d5 == 45 && e4 == 54)) << symmetry;
  }
}

}  // namespace
