/*
 * Looks symmetries up in a table built at compile time, indexed by symmetry, then code, so any
 * byte is a valid index.
 */
#include "othello/symmetry.h"

#include <array>

namespace wthorize {

namespace {

// TransformSquare for every code and symmetry, looked up for the 60 slots of every game.
constexpr auto Images = [] {
  std::array<std::array<TSquare, 256>, SymmetryCount> images{};
  for (int symmetry = 0; symmetry < SymmetryCount; ++symmetry)
    for (int code = 0; code < 256; ++code)
      images[size_t(symmetry)][size_t(code)] =
          TransformSquare(TSquare(code), static_cast<TSymmetry>(symmetry));
  return images;
}();

}  // namespace

std::optional<TSymmetry> SymmetryToF5(TSquare first) {
  // Code 34 fails Identity and gives ReflectA8H1, since row 3, column 4 maps to 56.
  for (int symmetry = 0; symmetry < SymmetryCount; ++symmetry)
    if (Images[size_t(symmetry)][first] == F5) return static_cast<TSymmetry>(symmetry);
  return std::nullopt;
}

void TransformMoves(std::span<TSquare> moves, TSymmetry symmetry) {
  const std::array<TSquare, 256>& image = Images[static_cast<size_t>(symmetry)];
  // Every byte is remapped, even 128, which becomes 7 under ReflectA8H1.
  for (TSquare& move : moves) move = image[move];
}

}  // namespace wthorize
