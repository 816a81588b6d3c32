#include "ggf/game_reading.h"

#include <array>
#include <bit>
#include <cstring>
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

const TBoard StandardStart = StartBoard();

constexpr auto PlayingSquares = [] {
  std::array<bool, 256> squares{};
  for (unsigned code = 0; code < squares.size(); ++code) squares[code] = IsPlayingSquare(code);
  return squares;
}();

}  // namespace

bool ParseBoard(std::string_view text, TCell& sideToMove, TBoard& board) {
  // Nearly every game starts from the standard position, written the same way.
  constexpr std::string_view Standard =
      "8 -------- -------- -------- ---O*--- ---*O--- -------- -------- -------- *";
  if (text == Standard) {
    sideToMove = Black;
    board = StandardStart;
    return true;
  }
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

namespace {

[[noreturn]] void FailMoveRow(std::string_view text) {
  constexpr size_t Shown = 40;
  const std::string where = "ParseMove while reading the move " + Quoted(text, Shown);
  if (text.size() < 2) FailNumber(where, "The move has no row character");
  FailNumber(where, Quoted(text.substr(1, 1)) + " is not a valid row digit");
}

constexpr bool IsLetter(char c, char upper) { return c == upper || c == upper + ('a' - 'A'); }

}  // namespace

TSquare ParseMove(std::string_view text) {
  size_t length = 0;
  while (length < text.size() && text[length] != '/') ++length;
  text = text.substr(0, length);
  for (size_t i = 0; i + 1 < length; ++i)
    if (IsLetter(text[i], 'P') && IsLetter(text[i + 1], 'A')) return PassSquare;
  if (length < 2 || text[1] < '0' || text[1] > '9') FailMoveRow(text);
  unsigned char column = static_cast<unsigned char>(text[0]);
  if (column >= 'a' && column <= 'z') column = static_cast<unsigned char>(column - ('a' - 'A'));
  return static_cast<TSquare>(10 * (text[1] - '0') + column - 64);
}

namespace {

// The offset of the first `c` at or after `from` in `text`, or text.size(): eight bytes a step,
// as a game text is mostly short values between brackets.
size_t FindByte(std::string_view text, size_t from, char c) {
  const char* bytes = text.data();
  const size_t size = text.size();
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t Ones = 0x0101010101010101u, Highs = 0x8080808080808080u;
    const uint64_t pattern = Ones * static_cast<unsigned char>(c);
    for (; from + 8 <= size; from += 8) {
      uint64_t word;
      std::memcpy(&word, bytes + from, 8);
      const uint64_t x = word ^ pattern;
      // The lowest marked byte is the first that equals c (marks above it may be false).
      if (const uint64_t found = (x - Ones) & ~x & Highs)
        return from + static_cast<size_t>(std::countr_zero(found) >> 3);
    }
  }
  while (from < size && bytes[from] != c) ++from;
  return from;
}

// ParseMove for the move texts GGF writes ("f5", "f5//1.20"): a character and a digit, then the
// end or "/", which can hold no "PA". Everything else goes through ParseMove.
TSquare ReadMove(std::string_view value) {
  if (value.size() >= 2 && value[1] >= '0' && value[1] <= '9' && value[0] != '/' &&
      (value.size() == 2 || value[2] == '/')) {
    unsigned char column = static_cast<unsigned char>(value[0]);
    if (column >= 'a' && column <= 'z') column = static_cast<unsigned char>(column - ('a' - 'A'));
    return static_cast<TSquare>(10 * (value[1] - '0') + column - 64);
  }
  return ParseMove(value);
}

}  // namespace

bool ReplayMoves(std::string_view gameText, const TBoard& start, TCell sideToMove,
                 TGameInfo& game) {
  TReplayBoard board;
  StartReplay(board, start);
  // The colour whose tag is searched next and the colour that plays the next move change
  // together at every move read, pass or not, so one variable serves as both.
  TCell mover = sideToMove;
  bool allSquares = true;
  const char* const text = gameText.data();
  const size_t size = gameText.size();
  size_t rest = 0;  // where the part of the text still to be searched starts
  for (;;) {
    const char colour = mover == Black ? 'B' : 'W';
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
    const TSquare move = ReadMove(std::string_view(text + at + 3, end - at - 3));
    rest = end;
    if (move != PassSquare) {
      if (game.MoveCount == MaxMoves) break;
      ReplayMove(board, mover, move);
      game.Moves[game.MoveCount++] = move;
      allSquares = allSquares && PlayingSquares[move];
    }
    mover = Opponent(mover);
    if (rest == size) break;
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
  TBoard start = StandardStart;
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
