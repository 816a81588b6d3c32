/*
 * Chooses the symmetry from the first move alone, then turns the whole list in place.
 */
#include "game/normalize.h"

#include "othello/symmetry.h"

namespace wthorize {

bool NormalizeGame(TGameInfo& game) {
  const std::optional<TSymmetry> symmetry = SymmetryToF5(game.Moves[0]);
  if (!symmetry) return false;
  TransformMoves(game.Moves, *symmetry);
  return true;
}

}  // namespace wthorize
