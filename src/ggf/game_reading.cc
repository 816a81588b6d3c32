#include "ggf/game_reading.h"

#include <string>

#include "ggf/game_text.h"
#include "io/failure.h"
#include "othello/board.h"
#include "othello/replay_board.h"
#include "othello/symmetry.h"
#include "wthor/game_database.h"

namespace {

// The leading integer of `text`: an optional sign and decimal digits, 0 when there are none.
// Saturates far beyond 8 instead of overflowing.
long LeadingInteger(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    if (value < 1000000) value = value * 10 + (text[i] - '0');
  return negative ? -value : value;
}

constexpr int BoardTextLimit = 72;

}  // namespace

bool ParseBoard(std::string_view text, TCell& sideToMove, TBoard& board) {
  const size_t space = text.find(' ');
  const std::string_view size =
      space == std::string_view::npos ? std::string_view() : text.substr(0, space);
  if (LeadingInteger(size) != 8) return false;
  sideToMove = text.back() == '*' ? Black : White;
  // Between the first space and the last two characters (the space before the colour, and it).
  const size_t first = space + 1;
  const std::string_view cells =
      text.size() >= first + 2 ? text.substr(first, text.size() - first - 2) : std::string_view();
  board.fill(Border);
  unsigned cell = 11;
  for (size_t i = 0; i < cells.size() && i < BoardTextLimit; ++i) {
    const char c = cells[i];
    if (IsPlayingSquare(cell)) {
      if (c == '-')
        board[cell] = Empty;
      else if (c == '*')
        board[cell] = Black;
      else if (c == 'O')
        board[cell] = White;
    }
    cell += c == ' ' ? 2 : 1;
  }
  return true;
}

TSquare ParseMove(std::string_view text) {
  text = text.substr(0, text.find('/'));
  bool pass = false;
  for (size_t i = 0; i + 1 < text.size() && !pass; ++i)
    pass = (text[i] == 'P' || text[i] == 'p') && (text[i + 1] == 'A' || text[i + 1] == 'a');
  if (pass) return PassSquare;
  if (text.size() < 2) {
    FailNumber("ParseMove while reading the move " + Quoted(text), "The move has no row character");
  }
  const char row = text[1];
  if (row < '0' || row > '9') {
    FailNumber("ParseMove while reading the move " + Quoted(text),
               Quoted(std::string_view(&row, 1)) + " is not a valid row digit");
  }
  unsigned char column = static_cast<unsigned char>(text[0]);
  if (column >= 'a' && column <= 'z') column = static_cast<unsigned char>(column - ('a' - 'A'));
  return static_cast<TSquare>(10 * (row - '0') + column - 64);
}

bool ReplayMoves(std::string_view gameText, const TBoard& start, TCell sideToMove,
                 TGameInfo& game) {
  TReplayBoard board;
  StartReplay(board, start);
  TCell expected = sideToMove;
  TCell mover = sideToMove;
  bool allSquares = true;
  std::string_view rest = gameText;
  for (;;) {
    const std::string_view tag = expected == Black ? "]B" : "]W";
    const size_t at = FindTag(rest, tag);
    if (at == std::string_view::npos) break;
    std::string_view value = rest.substr(at + 3);
    value = value.substr(0, value.find(']'));
    if (value.empty()) break;
    expected = Opponent(expected);
    rest.remove_prefix(at + 3 + value.size());
    const TSquare move = ParseMove(value);
    if (move != PassSquare) {
      if (game.MoveCount == MaxMoves) break;
      ReplayMove(board, mover, move);
      game.Moves[game.MoveCount++] = move;
      allSquares = allSquares && IsPlayingSquare(move);
    }
    mover = Opponent(mover);
    if (rest.empty()) break;
  }
  // A move byte that is no square would make readers of the database reject the file, or end
  // the game's move list early; such a game is not written.
  const bool complete = allSquares && ReplayCountMoves(board, mover) == 0 &&
                        ReplayCountMoves(board, Opponent(mover)) == 0;
  if (complete) game.BlackDiscs = static_cast<uint8_t>(ReplayCountBlack(board));
  return complete;
}

bool ProcessGame(TConversion& conversion, std::string_view gameText, bool analyse) {
  TGameInfo game;
  game.BlackName = GetTag(gameText, "PB");
  game.WhiteName = GetTag(gameText, "PW");
  // A missing "BO", or a size other than 8, leaves the standard start with Black to move.
  TBoard start = StartBoard();
  TCell sideToMove = Black;
  ParseBoard(GetTag(gameText, "BO"), sideToMove, start);
  const bool complete = ReplayMoves(gameText, start, sideToMove, game);
  if (analyse || !complete) {
    RegisterPlayer(conversion.Players, game.BlackName);
    RegisterPlayer(conversion.Players, game.WhiteName);
  } else {
    NormalizeGame(game);
    WriteGameRecord(conversion.Database, conversion.Players, game);
  }
  return complete;
}
