// Game reading of arbitrary text: the start position ("BO" value), move texts, the replay and
// the whole reading of one game.
//
// The input is a "BO" value and a game text, separated by the first zero byte; without a zero
// byte the whole input is the game text and the "BO" value is its own "BO" tag. Checked:
// - ParseBoard, ParseMove and ReplayMoves agree with the plain reading of the rules in
//   reference.h, failures included (a move whose row is no digit, and the text it names);
// - a parsed board keeps Border on all 36 frame cells and holds only cell codes;
// - a replay stores at most 60 moves, never a pass, zeros after the last one; a complete game
//   has only squares as moves and neither side can move on its final board; an incomplete one
//   keeps BlackDiscs 0; the names are left alone;
// - ReadGame of the game text: its names, replay and symmetry to f5 are those of the plain
//   reading.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/game_info.h"
#include "ggf/board_text.h"
#include "ggf/game_reading.h"
#include "ggf/move_text.h"
#include "ggf/replay.h"
#include "io/failure.h"
#include "othello/board.h"
#include "othello/symmetry.h"
#include "reference.h"

namespace {

using namespace wthorize;

bool IsFrameCell(size_t cell) {
  const size_t row = cell / 10, column = cell % 10;
  return row == 0 || row == 9 || column == 0 || column == 9;
}

// A move text as its square, an unreadable one thrown as the replay throws it.
TSquare ParseMove(std::string_view text) {
  const uint16_t move = ReadMoveText(text);
  if (move == UnreadableMove) FailMoveText(text);
  return TSquare(move);
}

void CheckParseMove(std::string_view text) {
  bool refFailed = false;
  const uint8_t expected = ref::ParseMove(text, refFailed);
  FUZZ_CHECK(ReadMoveText(text) == (refFailed ? UnreadableMove : expected));
  try {
    const TSquare move = ParseMove(text);
    FUZZ_CHECK(!refFailed);
    FUZZ_CHECK(move == expected);
  } catch (const RunFailure& failure) {
    FUZZ_CHECK(refFailed);
    FUZZ_CHECK(failure.Kind == FailureKind::NumberConversion);
  }
}

// What ReplayMoves stored against the plain replay.
void CheckReplay(const TReplay& replay, const TGameInfo& game, const ref::TReplay& expected) {
  FUZZ_CHECK(replay.Unreadable == expected.Failed);
  FUZZ_CHECK(game.MoveCount <= MaxMoves);
  FUZZ_CHECK(game.MoveCount == expected.MoveCount);
  for (size_t i = 0; i < game.Moves.size(); ++i) {
    FUZZ_CHECK(game.Moves[i] == expected.Moves[i]);
    if (i < game.MoveCount)
      FUZZ_CHECK(game.Moves[i] != PassSquare);
    else
      FUZZ_CHECK(game.Moves[i] == 0);
  }
  if (replay.Unreadable) {
    FUZZ_CHECK(!replay.Complete);
    FUZZ_CHECK(replay.BadMove == expected.BadMove);
    return;
  }
  FUZZ_CHECK(replay.Complete == expected.Complete);
  if (replay.Complete) {
    FUZZ_CHECK(replay.AllSquares);
    for (size_t i = 0; i < game.MoveCount; ++i) FUZZ_CHECK(IsPlayingSquare(game.Moves[i]));
    FUZZ_CHECK(CountMoves(expected.Final, Black) == 0 && CountMoves(expected.Final, White) == 0);
    FUZZ_CHECK(game.BlackDiscs <= 64);
    FUZZ_CHECK(game.BlackDiscs == CountBlack(expected.Final));
  } else {
    FUZZ_CHECK(game.BlackDiscs == 0);
  }
  FUZZ_CHECK(game.BlackDiscs == expected.BlackDiscs);
}

// ReadGame of `text` against the plain reading of its tags and replay; for a complete game, the
// symmetry it reports turns the moves as the plain rule turns them to f5.
void CheckReadGame(std::string_view text) {
  const TGameRead read = ReadGame(text, 7);
  FUZZ_CHECK(read.Line == 7);
  FUZZ_CHECK(read.Game.BlackName == ref::Tag(text, "PB"));
  FUZZ_CHECK(read.Game.WhiteName == ref::Tag(text, "PW"));
  TBoard start = StandardStart;
  TCell side = Black;
  ref::ParseBoard(ref::Tag(text, "BO"), side, start);
  const ref::TReplay expected = ref::Replay(text, start, side);
  CheckReplay(read.Replay, read.Game, expected);
  if (expected.Failed || !expected.Complete) {
    FUZZ_CHECK(!read.ToF5);
    return;
  }
  std::array<uint8_t, ref::MaxStored> turned = expected.Moves;
  FUZZ_CHECK(read.ToF5.has_value() == ref::Normalize(expected.MoveCount, turned));
  if (!read.ToF5) return;
  TGameInfo game = read.Game;
  TransformMoves(game.Moves, *read.ToF5);
  for (size_t i = 0; i < game.MoveCount; ++i) FUZZ_CHECK(game.Moves[i] == turned[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t zero = input.find('\0');
  const std::string_view gameText = zero == std::string_view::npos ? input : input.substr(zero + 1);
  const std::string_view boardText =
      zero == std::string_view::npos ? ref::Tag(input, "BO") : input.substr(0, zero);

  CheckParseMove(boardText);
  CheckParseMove(gameText.substr(0, 12));

  // The start position. A board text that is not of size 8 leaves both arguments untouched.
  constexpr uint8_t Untouched = 0x5a;
  TBoard board;
  board.fill(TCell{Untouched});
  TSide side = TSide{Untouched};
  const bool parsed = ParseBoard(boardText, side, board);
  TBoard refBoard;
  refBoard.fill(TCell{Untouched});
  TCell refSide = TCell{Untouched};
  FUZZ_CHECK(parsed == ref::ParseBoard(boardText, refSide, refBoard));
  FUZZ_CHECK(static_cast<uint8_t>(side) == refSide && board == refBoard);
  if (parsed) {
    FUZZ_CHECK(side == TSide::Black || side == TSide::White);
    for (size_t cell = 0; cell < BoardCells; ++cell) {
      FUZZ_CHECK(board[cell] <= Border);
      if (IsFrameCell(cell)) FUZZ_CHECK(board[cell] == Border);
    }
  }

  // The replay, from the parsed position or, as game reading does, from the standard start.
  const TBoard start = parsed ? board : StandardStart;
  const TSide sideToMove = parsed ? side : TSide::Black;
  const ref::TReplay expected = ref::Replay(gameText, start, CellOf(sideToMove));
  TGameInfo game;
  game.BlackName = "black";
  game.WhiteName = "white";
  const TReplay replay = ReplayMoves(gameText, start, sideToMove, game);
  FUZZ_CHECK(game.BlackName == "black" && game.WhiteName == "white");
  CheckReplay(replay, game, expected);

  CheckReadGame(gameText);
  return 0;
}
