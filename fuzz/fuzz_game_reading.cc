// Game reading of arbitrary text: the start position ("BO" value), move texts and the replay.
//
// The input is a "BO" value and a game text, separated by the first zero byte; without a zero
// byte the whole input is the game text and the "BO" value is its own "BO" tag. Checked:
// - ParseBoard, ParseMove and ReplayMoves agree with the plain reading of the rules in
//   reference.h, failures included (a move whose row is no digit);
// - a parsed board keeps Border on all 36 frame cells and holds only cell codes;
// - a replay stores at most 60 moves, never a pass, zeros after the last one; a complete game
//   has only squares as moves and neither side can move on its final board; an incomplete one
//   keeps BlackDiscs 0; the names are left alone.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ggf/game_info.h"
#include "ggf/game_reading.h"
#include "io/failure.h"
#include "othello/board.h"
#include "reference.h"

namespace {

bool IsFrameCell(int cell) {
  const int row = cell / 10, column = cell % 10;
  return row == 0 || row == 9 || column == 0 || column == 9;
}

void CheckParseMove(std::string_view text) {
  bool refFailed = false;
  const uint8_t expected = ref::ParseMove(text, refFailed);
  try {
    const TSquare move = ParseMove(text);
    FUZZ_CHECK(!refFailed);
    FUZZ_CHECK(move == expected);
  } catch (const RunFailure& failure) {
    FUZZ_CHECK(refFailed);
    FUZZ_CHECK(failure.Kind == FailureKind::NumberConversion);
  }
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
  constexpr TCell Untouched = 0x5a;
  TBoard board;
  board.fill(Untouched);
  TCell side = Untouched;
  const bool parsed = ParseBoard(boardText, side, board);
  TBoard refBoard;
  refBoard.fill(Untouched);
  TCell refSide = Untouched;
  FUZZ_CHECK(parsed == ref::ParseBoard(boardText, refSide, refBoard));
  FUZZ_CHECK(side == refSide && board == refBoard);
  if (parsed) {
    FUZZ_CHECK(side == Black || side == White);
    for (int cell = 0; cell < BoardCells; ++cell) {
      FUZZ_CHECK(board[static_cast<size_t>(cell)] <= Border);
      if (IsFrameCell(cell)) FUZZ_CHECK(board[static_cast<size_t>(cell)] == Border);
    }
  }

  // The replay, from the parsed position or, as game reading does, from the standard start.
  const TBoard start = parsed ? board : StartBoard();
  const TCell sideToMove = parsed ? side : Black;
  const ref::TReplay expected = ref::Replay(gameText, start, sideToMove);
  TGameInfo game;
  game.BlackName = "black";
  game.WhiteName = "white";
  bool complete = false;
  try {
    complete = ReplayMoves(gameText, start, sideToMove, game);
    FUZZ_CHECK(!expected.Failed);
  } catch (const RunFailure& failure) {
    FUZZ_CHECK(expected.Failed);
    FUZZ_CHECK(failure.Kind == FailureKind::NumberConversion);
    return 0;
  }

  FUZZ_CHECK(game.BlackName == "black" && game.WhiteName == "white");
  FUZZ_CHECK(game.MoveCount <= MaxMoves);
  for (size_t i = 0; i < game.Moves.size(); ++i) {
    if (i < game.MoveCount)
      FUZZ_CHECK(game.Moves[i] != PassSquare);
    else
      FUZZ_CHECK(game.Moves[i] == 0);
  }
  if (complete) {
    for (size_t i = 0; i < game.MoveCount; ++i) FUZZ_CHECK(IsPlayingSquare(game.Moves[i]));
    FUZZ_CHECK(CountMoves(expected.Final, Black) == 0 && CountMoves(expected.Final, White) == 0);
    FUZZ_CHECK(game.BlackDiscs <= 64);
    FUZZ_CHECK(game.BlackDiscs == CountBlack(expected.Final));
  } else {
    FUZZ_CHECK(game.BlackDiscs == 0);
  }

  FUZZ_CHECK(complete == expected.Complete);
  FUZZ_CHECK(game.MoveCount == expected.MoveCount);
  FUZZ_CHECK(game.Moves == expected.Moves);
  FUZZ_CHECK(game.BlackDiscs == expected.BlackDiscs);
  return 0;
}
