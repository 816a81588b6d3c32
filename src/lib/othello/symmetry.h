// The four symmetries of the board that keep the standard start position, and the one that
// brings a first move to f5. Pure functions: no state, no allocation, no exceptions.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "othello/types.h"

namespace wthorize {

enum class TSymmetry : uint8_t {
  Identity = 0,
  ReflectA8H1 = 1,  // in the a8-h1 diagonal: (row, column) to (9 - column, 9 - row)
  ReflectA1H8 = 2,  // in the a1-h8 diagonal: (row, column) to (column, row)
  HalfTurn = 3,     // about the centre: the first reflection after the second
};

inline constexpr int SymmetryCount = 4;

// Maps any byte code through `symmetry` with the row/column arithmetic of the 10x10 board; codes
// of 100 and more go through the same arithmetic modulo 256. The half turn is the first
// reflection applied after the second, which for codes of 100 and more differs from the direct
// (9 - row, 9 - column) form.
constexpr TSquare TransformSquare(TSquare code, TSymmetry symmetry) {
  const int row = code / 10, column = code % 10;
  switch (symmetry) {
    case TSymmetry::ReflectA8H1:
      return TSquare((10 * (9 - column) + (9 - row)) & 0xFF);
    case TSymmetry::ReflectA1H8:
      return TSquare(10 * column + row);
    case TSymmetry::HalfTurn:
      return TransformSquare(TransformSquare(code, TSymmetry::ReflectA1H8), TSymmetry::ReflectA8H1);
    case TSymmetry::Identity:
      break;
  }
  return code;
}

static_assert(TransformSquare(TSquare{34}, TSymmetry::ReflectA8H1) == F5 &&
              TransformSquare(TSquare{65}, TSymmetry::ReflectA1H8) == F5 &&
              TransformSquare(TSquare{43}, TSymmetry::HalfTurn) == F5 &&
              TransformSquare(F5, TSymmetry::Identity) == F5);
static_assert(TransformSquare(TSquare{116}, TSymmetry::ReflectA8H1) == 28 &&
              TransformSquare(TSquare{116}, TSymmetry::ReflectA1H8) == 71 &&
              TransformSquare(TSquare{116}, TSymmetry::HalfTurn) == 82);

// The first symmetry, in the order Identity, ReflectA8H1, ReflectA1H8, HalfTurn, that brings
// `first` to f5; none for a code that no symmetry brings there.
std::optional<TSymmetry> SymmetryToF5(TSquare first);

// Replaces every code of `moves` by its image under `symmetry`.
void TransformMoves(std::span<TSquare> moves, TSymmetry symmetry);

}  // namespace wthorize
