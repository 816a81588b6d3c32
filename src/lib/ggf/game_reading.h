// Reading one standard GGF game: its names, its start position, the replay of its moves and,
// for a complete game, the symmetry that would bring its first move to f5. Reading has no effect
// beyond its result: turning the moves, registering names, writing records and reporting are the
// business of the sink that the conversion run hands in, which gets every game in input order.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "game/game_info.h"
#include "game/player_key.h"
#include "ggf/game_text.h"
#include "ggf/replay.h"
#include "othello/symmetry.h"

namespace wthorize {

// One game text as read: what its effects need. Only a standard game is read and replayed; of
// any other only its kind is known.
struct TGameRead {
  TGameKind Kind = TGameKind::Standard;
  TGameInfo Game;  // the moves as played; names are views into the game text
  // PlayerKeyOf the two names, computed where the game is read so that the thread that numbers
  // the names has only to look them up.
  TPlayerKey BlackKey, WhiteKey;
  TReplay Replay;
  // A complete game: the first symmetry that brings its first move to f5 (SymmetryToF5), none
  // when no symmetry does.
  std::optional<TSymmetry> ToF5;
  uint64_t Line = 0;      // the game's line in its file, counted from 1 (0 when not known)
  std::string_view Text;  // a standard game's text, as long as the names' views are valid
  // The text is not the input's own bytes: a game of a line too long to hold, some runs of its
  // bytes outside brackets cut short (ggf/long_line.h); it reads as the whole text does.
  bool TextShortened = false;
};

// Where each game goes once read, in input order: every standard game, and every other game
// text that is not empty (for the counts of what was passed over).
using TGameSink = std::function<void(const TGameRead&)>;

// Reads one standard game (the text between "(;" and ";)"). A missing "BO", or one whose size
// is not 8, leaves the standard start with Black to move. Does not throw.
TGameRead ReadGame(std::string_view gameText, uint64_t line = 0);

}  // namespace wthorize
