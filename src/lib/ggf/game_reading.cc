/*
 * Gathers what one game text yields: the names before the keys made from them, the start position
 * before the replay that needs it.
 */
#include "ggf/game_reading.h"

#include "ggf/board_text.h"
#include "ggf/game_text.h"

namespace wthorize {

TGameRead ReadGame(std::string_view gameText, uint64_t line) {
  TGameRead read;
  read.Line = line;
  read.Text = gameText;
  read.Game.BlackName = GetTag(gameText, "PB");
  read.Game.WhiteName = GetTag(gameText, "PW");
  read.BlackKey = PlayerKeyOf(read.Game.BlackName);
  read.WhiteKey = PlayerKeyOf(read.Game.WhiteName);
  TBoard start = StandardStart;
  TSide sideToMove = TSide::Black;
  // The result can be ignored: on false both arguments keep the defaults set above.
  ParseBoard(GetTag(gameText, "BO"), sideToMove, start);
  read.Replay = ReplayMoves(gameText, start, sideToMove, read.Game);
  if (read.Replay.Complete) read.ToF5 = SymmetryToF5(read.Game.Moves[0]);
  return read;
}

}  // namespace wthorize
