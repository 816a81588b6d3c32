#include "othello/symmetry.h"

#include "io/console.h"

bool NormalizeGame(TGameInfo& game) {
  constexpr TSquare F5 = 56;
  int chosen = -1;
  for (int symmetry = 0; symmetry < SymmetryCount && chosen < 0; ++symmetry)
    if (TransformSquare(game.Moves[0], symmetry) == F5) chosen = symmetry;
  if (chosen < 0) {
    ConsoleLine("ERROR: I could not konvert moves to E5!");
    return false;
  }
  for (uint8_t& move : game.Moves) move = TransformSquare(move, chosen);
  return true;
}
