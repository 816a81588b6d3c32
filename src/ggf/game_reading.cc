/*
 * Gathers one game's names and replayed moves into a TGameRead and, in the export pass, normalises
 * a complete game.
 */
#include "ggf/game_reading.h"

#include "game/normalize.h"
#include "ggf/board_text.h"
#include "ggf/game_text.h"

namespace wthorize {

TGameRead ReadGame(std::string_view gameText, TPass pass, uint64_t line) {
  TGameRead read;
  read.Line = line;
  read.Text = gameText;
  read.Game.BlackName = GetTag(gameText, "PB");
  read.Game.WhiteName = GetTag(gameText, "PW");
  TBoard start = StandardStart;
  TSide sideToMove = TSide::Black;
  ParseBoard(GetTag(gameText, "BO"), sideToMove, start);
  read.Replay = ReplayMoves(gameText, start, sideToMove, read.Game);
  if (pass == TPass::Export && read.Replay.Complete) {
    // Taken before NormalizeGame gets the game, so that Turn is worked out from the opening move
    // as read.
    const TSquare first = read.Game.Moves[0];
    read.Turned = first != F5;
    read.Normalized = NormalizeGame(read.Game);
    if (read.Normalized) read.Turn = *SymmetryToF5(first);
  }
  return read;
}

}  // namespace wthorize
