// One game as read and replayed: the record that travels from the replay to the normalisation
// and the database writer. A plain value; nothing here allocates or throws.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "othello/types.h"

namespace wthorize {

inline constexpr int MaxMoves = 60;

// The names are views into the game text, which outlives the record: a record lives only while
// its game is processed, so copying two names per game would be work for nothing.
struct TGameInfo {
  std::string_view BlackName;  // the "PB" value, unchanged (may be empty)
  std::string_view WhiteName;  // the "PW" value, unchanged (may be empty)
  uint8_t BlackDiscs = 0;      // Black discs after the replay; set only for a complete game
  uint8_t MoveCount = 0;       // moves stored, 0..60
  // Move slot i (1..60) is Moves[i - 1]; slots after MoveCount hold 0. Passes are not stored.
  std::array<TSquare, MaxMoves> Moves{};
};

}  // namespace wthorize
