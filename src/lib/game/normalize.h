// The turn of a game's move list that brings its first move to f5.
#pragma once

#include "game/game_info.h"

namespace wthorize {

// Turns all 60 move slots by the first symmetry that brings slot 1 to f5, and returns true. When
// none does (slot 1 is no opening, or the game has no move), leaves the moves as they are and
// returns false: the caller reports "ERROR: I could not konvert moves to E5!" in its place in
// the report. Does not allocate or throw.
bool NormalizeGame(TGameInfo& game);

}  // namespace wthorize
