// The two scores a record can carry beside the plain disc count, from a game as read: Black's
// score by the standard rule (the empty squares to the winner, half of them on a draw), and the
// position whose perfect play gives the theoretical score.
//
// The position is the game's when `depth` squares were empty: after the stored move that left at
// most `depth` empty squares (the start itself when it has no more), with the side to move as the
// game had it (the other side than the one that played that move; a pass tag after it does not
// change who was to move). A game that ended with more empty squares gives its final position,
// where neither side can move, so that its perfect-play score is its final score by the standard
// rule. A start position with squares that are neither empty nor a disc (a malformed "BO") has
// no position that the solver can play; such a game takes the standard-rule score instead.
#pragma once

#include <cstdint>

#include "ggf/game_reading.h"
#include "othello/types.h"
#include "solve/endgame.h"

namespace wthorize {

struct TGameScores {
  uint8_t StandardBlack = 0;  // Black's final score by the standard rule
  bool Solvable = false;      // Position holds the position at the depth
  TPosition Position;         // from the side to move
  TSide Mover = TSide::Black;
};

// Black's score by the standard rule for a final position of these counts.
uint8_t StandardBlackScore(int black, int white, int empty);

// The scores of a complete game (`read.Replay.Complete`), from its moves as played.
TGameScores ScoresOfGame(const TGameRead& read, int depth);

}  // namespace wthorize
