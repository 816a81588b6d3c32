// The four symmetries of the board that keep the standard start position, and the turn of a
// game's move list that brings its first move to f5.
#pragma once

#include <cstdint>

#include "ggf/game_info.h"
#include "othello/types.h"

// 0 identity, 1 reflection in the a8-h1 diagonal, 2 in the a1-h8 diagonal, 3 half turn.
inline constexpr int SymmetryCount = 4;

// Maps any byte code through `symmetry` (0..3) with the row/column arithmetic of the 10x10
// board; codes of 100 and more go through the same arithmetic modulo 256.
// The half turn is the first reflection applied after the second, which for codes of 100 and
// more differs from the direct (9 - row, 9 - column) form.
constexpr TSquare TransformSquare(TSquare code, int symmetry) {
  const int row = code / 10, column = code % 10;
  switch (symmetry) {
    case 1:
      return static_cast<TSquare>((10 * (9 - column) + (9 - row)) & 0xFF);
    case 2:
      return static_cast<TSquare>(10 * column + row);
    case 3:
      return TransformSquare(TransformSquare(code, 2), 1);
    default:
      return code;
  }
}

static_assert(TransformSquare(34, 1) == 56 && TransformSquare(65, 2) == 56 &&
              TransformSquare(43, 3) == 56 && TransformSquare(56, 0) == 56);
static_assert(TransformSquare(116, 1) == 28 && TransformSquare(116, 2) == 71 &&
              TransformSquare(116, 3) == 82);

// Turns all 60 move slots by the first symmetry (0..3) that brings slot 1 to f5 (56). When none
// does, prints "ERROR: I could not konvert moves to E5!" and leaves the moves as they are.
// Returns whether a symmetry was found. Printing may throw RunFailure.
bool NormalizeGame(TGameInfo& game);
