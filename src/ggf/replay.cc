#include "ggf/replay.h"

#include <array>

#include "ggf/game_text.h"
#include "ggf/move_text.h"
#include "othello/replay_board.h"

namespace wthorize {

namespace {

constexpr auto PlayingSquares = [] {
  std::array<bool, 256> squares{};
  for (unsigned code = 0; code < squares.size(); ++code) squares[code] = IsPlayingSquare(code);
  return squares;
}();

}  // namespace

TReplay ReplayMoves(std::string_view gameText, const TBoard& start, TSide sideToMove,
                    TGameInfo& game) {
  TReplay replay;
  TReplayBoard board;
  StartReplay(board, start);
  // The colour whose tag is searched next and the colour that plays the next move change
  // together at every move read, pass or not, so one variable serves as both.
  TSide mover = sideToMove;
  const char* const text = gameText.data();
  const size_t size = gameText.size();
  size_t rest = 0;  // where the part of the text still to be searched starts
  for (;;) {
    const char colour = mover == TSide::Black ? 'B' : 'W';
    // In a well-formed game the rest starts with the "]" that closed the last move, so the next
    // move tag is nearly always right there; only otherwise is the rest searched.
    size_t at = rest;
    if (size - rest < 3 || text[rest] != ']' || text[rest + 1] != colour || text[rest + 2] != '[') {
      const char name[2] = {']', colour};
      const size_t found = FindTag(gameText.substr(rest), std::string_view(name, 2));
      if (found == std::string_view::npos) break;
      at = rest + found;
    }
    // The value runs to the next "]", or to the end of the text; that "]" starts the new rest.
    const size_t end = FindByte(gameText, at + 3, ']');
    if (end == at + 3) break;  // an empty move tag ends the moves
    const std::string_view value(text + at + 3, end - at - 3);
    const uint16_t move = ReadMoveText(value);
    if (move == UnreadableMove) {
      replay.Unreadable = true;
      replay.BadMove = value;
      return replay;
    }
    rest = end;
    if (move != PassSquare) {
      if (game.MoveCount == MaxMoves) break;
      ReplayMove(board, mover, TSquare(move));
      game.Moves[game.MoveCount++] = TSquare(move);
      replay.AllSquares = replay.AllSquares && PlayingSquares[move];
    }
    mover = OtherSide(mover);
    if (rest == size) break;
  }
  replay.Complete = replay.AllSquares && ReplayCountMoves(board, mover) == 0 &&
                    ReplayCountMoves(board, OtherSide(mover)) == 0;
  if (replay.Complete) game.BlackDiscs = static_cast<uint8_t>(ReplayCountBlack(board));
  return replay;
}

}  // namespace wthorize
