/*
 * Tabulates the symmetries at compile time, then turns a game's moves by the first one that takes
 * its opening move to f5.
 */
#include "othello/symmetry.h"

#include <array>

#include "io/console.h"

namespace {

// TransformSquare for every code and symmetry, looked up for the 60 slots of every game.
constexpr auto Images = [] {
  std::array<std::array<TSquare, 256>, SymmetryCount> images{};
  for (int symmetry = 0; symmetry < SymmetryCount; ++symmetry)
    for (int code = 0; code < 256; ++code)
      images[symmetry][code] = TransformSquare(static_cast<TSquare>(code), symmetry);
  return images;
}();

}  // namespace

bool NormalizeGame(TGameInfo& game) {
  constexpr TSquare F5 = 56;
  int chosen = -1;
  // Slot 0 alone decides: a first move of 43 gives 43, 65, 34 and then 56, so symmetry 3 is
  // chosen.
  for (int symmetry = 0; symmetry < SymmetryCount && chosen < 0; ++symmetry)
    if (Images[symmetry][game.Moves[0]] == F5) chosen = symmetry;
  if (chosen < 0) {
    ConsoleLine("ERROR: I could not konvert moves to E5!");
    return false;
  }
  const std::array<TSquare, 256>& image = Images[chosen];
  for (uint8_t& move : game.Moves) move = image[move];
  return true;
}
