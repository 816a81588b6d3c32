#include "ggf/replay.h"

#include <array>
#include <bit>

#include "ggf/game_text.h"
#include "ggf/move_tags.h"
#include "ggf/move_text.h"
#include "othello/replay_board.h"

namespace wthorize {

namespace {

constexpr auto PlayingSquares = [] {
  std::array<bool, 256> squares{};
  for (unsigned code = 0; code < squares.size(); ++code) squares[code] = IsPlayingSquare(code);
  return squares;
}();

// Whether the game was played to its end, from the position its moves reached with `mover` to
// move, and a complete game's final discs.
void FinishReplay(const TReplayBoard& board, TSide mover, TGameInfo& game, TReplay& replay) {
  replay.Complete = replay.AllSquares && ReplayCountMoves(board, mover) == 0 &&
                    ReplayCountMoves(board, OtherSide(mover)) == 0;
  if (replay.Complete) {
    game.BlackDiscs = static_cast<uint8_t>(ReplayCountBlack(board));
    if (!board.OnCells) {
      replay.FinalWhite = static_cast<uint8_t>(std::popcount(board.Discs[1]));
      replay.FinalEmpty = static_cast<uint8_t>(64 - std::popcount(board.Discs[0] | board.Discs[1]));
    } else {
      const TBoard cells = ReplayPosition(board);
      for (int square = FirstWalkCell; square <= LastWalkCell; ++square) {
        if (!IsPlayingSquare(unsigned(square))) continue;
        replay.FinalWhite = uint8_t(replay.FinalWhite + (cells[size_t(square)] == White));
        replay.FinalEmpty = uint8_t(replay.FinalEmpty + (cells[size_t(square)] == Empty));
      }
    }
  }
}

}  // namespace

TMoveTagRead SearchMoveTag(std::string_view text, size_t rest, char colour) {
  TMoveTagRead tag;
  size_t at = rest;
  if (text.size() - rest < 3 || text[rest] != ']' || text[rest + 1] != colour ||
      text[rest + 2] != '[') {
    const char name[2] = {']', colour};
    const size_t found = FindTag(text.substr(rest), std::string_view(name, 2));
    if (found == std::string_view::npos) return tag;
    at = rest + found;
  }
  // The value runs to the next "]", or to the end of the text; that "]" starts the new rest.
  const size_t end = FindByte(text, at + 3, ']');
  if (end == at + 3) return tag;  // an empty move tag ends the moves
  tag.Read = true;
  tag.Move = ReadMoveText(text.substr(at + 3, end - at - 3));
  tag.ValueAt = at + 3;
  tag.End = end;
  return tag;
}

TReplay ReplayMoves(std::string_view gameText, const TBoard& start, TSide sideToMove,
                    TGameInfo& game) {
  TReplay replay;
  TReplayBoard board;
  StartReplay(board, start);
  replay.StartDiscs = board.Discs;
  replay.StartOnCells = board.OnCells;
  replay.StartSide = sideToMove;
  // The colour whose tag is searched next and the colour that plays the next move change
  // together at every move read, pass or not, so one variable serves as both.
  TSide mover = sideToMove;
  const size_t size = gameText.size();
  size_t rest = 0;  // where the part of the text still to be searched starts
  for (;;) {
    const char colour = mover == TSide::Black ? 'B' : 'W';
    TMoveTagRead tag = PeekMoveTag(gameText, rest, colour);
    if (!tag.Read) {
      tag = SearchMoveTag(gameText, rest, colour);
      if (!tag.Read) break;
      if (tag.Move == UnreadableMove) {
        replay.Unreadable = true;
        replay.BadMove = gameText.substr(tag.ValueAt, tag.End - tag.ValueAt);
        return replay;
      }
    }
    rest = tag.End;
    const uint16_t move = tag.Move;
    if (move != PassSquare) {
      if (game.MoveCount == MaxMoves) break;
      ReplayMove(board, mover, TSquare(move));
      replay.WhiteMoves |= uint64_t{mover == TSide::White} << game.MoveCount;
      game.Moves[game.MoveCount++] = TSquare(move);
      replay.AllSquares = replay.AllSquares && PlayingSquares[move];
    }
    mover = OtherSide(mover);
    if (rest == size) break;
  }
  FinishReplay(board, mover, game, replay);
  return replay;
}

}  // namespace wthorize
