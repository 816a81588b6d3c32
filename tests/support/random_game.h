// Random legal games by the plain 10x10 rules (othello/board.h): the one player that tests, fuzz
// targets and benchmarks use, steered by the caller's own random numbers so that each keeps its
// seeds and its reproducible games.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "othello/types.h"

namespace wthorize {

// One turn of a game: the square played, or PassSquare when the mover had no move.
struct TPly {
  TSquare Square;
  TSide Mover;
};

struct TPlayedGame {
  std::vector<TPly> Plies;  // in order; the movers alternate, a pass being a turn
  TBoard Final{};           // the position after the last ply
  int32_t Moves = 0;        // plies that are not passes
  int32_t Passes = 0;
};

// Picks one of `count` legal moves (count >= 1): an index, taken modulo `count`.
using TChooseMove = std::function<size_t(size_t count)>;

// The Empty cells from 11 to 88, ascending, on which `mover` brackets at least one line of the
// other side's discs: where PlayMove would change the board. Rows 0 and 9 must hold Border.
std::vector<TSquare> LegalMoves(const TBoard& board, TSide mover);

// Plays from `start`, `sideToMove` first. Each turn the mover plays
// LegalMoves(...)[choose(count)], or passes when it has no move but the other side has one. Ends
// when neither side can move (that last, empty turn is not recorded) or after `maxMoves` moves.
TPlayedGame PlayRandomGame(const TBoard& start, TSide sideToMove, const TChooseMove& choose,
                           int32_t maxMoves = std::numeric_limits<int32_t>::max());

}  // namespace wthorize
