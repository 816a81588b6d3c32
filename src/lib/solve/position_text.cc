/*
 * Converts between a line of text and a position stored from the mover's side. ReadPositionLine
 * cuts off the comment, trims the rest, then checks the board before the side to move, so the
 * error names the first fault met. PositionText writes the same layout back.
 */
#include "solve/position_text.h"

#include "io/shown.h"
#include "solve/bitboard.h"

namespace wthorize {

namespace {

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string Shown(char c) { return "'" + EscapedText(std::string_view(&c, 1)) + "'"; }

}  // namespace

std::string EscapedText(std::string_view text) {
  // The control bytes as io's Shown writes them, between the backslashes, each doubled.
  std::string shown;
  for (size_t start = 0;;) {
    const size_t backslash = text.find('\\', start);
    // With no further backslash the length passed is far too large, and substr clamps it to the
    // rest; a text ending in a backslash leaves an empty last piece.
    shown += wthorize::Shown(text.substr(start, backslash - start));
    if (backslash == std::string_view::npos) return shown;
    shown += "\\\\";
    start = backslash + 1;
  }
}

TLineKind ReadPositionLine(std::string_view line, TPositionLine& read, std::string& error) {
  read = {};
  const size_t semicolon = line.find(';');
  std::string_view body = line.substr(0, semicolon);
  if (semicolon != std::string_view::npos) {
    std::string_view comment = line.substr(semicolon + 1);
    while (!comment.empty() && IsBlank(comment.front())) comment.remove_prefix(1);
    while (!comment.empty() && IsBlank(comment.back())) comment.remove_suffix(1);
    // Set before the board is checked, so Blank and Bad lines carry their comment too.
    read.Comment = comment;
  }
  while (!body.empty() && IsBlank(body.front())) body.remove_prefix(1);
  while (!body.empty() && IsBlank(body.back())) body.remove_suffix(1);
  if (body.empty()) return TLineKind::Blank;

  size_t squares = 0;
  while (squares < body.size() && !IsBlank(body[squares])) ++squares;
  // Counting stops at the first blank, so a side to move written straight after the board makes 65
  // and is refused.
  if (squares != 64) {
    error = "the board has " + std::to_string(squares) + " squares, not 64";
    return TLineKind::Bad;
  }
  uint64_t black = 0, white = 0;
  for (unsigned bit = 0; bit < 64; ++bit) {
    const char c = body[bit];
    if (c == 'X' || c == '*') {
      black |= solve::BitOf(bit);
    } else if (c == 'O') {
      white |= solve::BitOf(bit);
    } else if (c != '-') {
      error = "square " + MoveText(solve::SquareOfBit(bit)) + " holds " + Shown(c) +
              ", not X, *, O or -";
      return TLineKind::Bad;
    }
  }
  std::string_view rest = body.substr(64);
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  if (rest.empty()) {
    error = "no side to move after the board (X or O)";
    return TLineKind::Bad;
  }
  // The end was trimmed already, so a longer rest holds extra text, such as "X O".
  if (rest.size() > 1) {
    error = "the side to move is \"" + EscapedText(rest) + "\", not X or O";
    return TLineKind::Bad;
  }
  if (rest[0] != 'X' && rest[0] != 'O') {
    error = "the side to move is " + Shown(rest[0]) + ", not X or O";
    return TLineKind::Bad;
  }
  read.Mover = rest[0] == 'X' ? TSide::Black : TSide::White;
  // The mover's discs come first: with O to move the pair is swapped, and PositionText swaps it
  // back.
  read.Position = read.Mover == TSide::Black ? TPosition{black, white} : TPosition{white, black};
  return TLineKind::Position;
}

std::string PositionText(const TPosition& position, TSide mover) {
  const uint64_t black = mover == TSide::Black ? position.Mover : position.Opponent;
  const uint64_t white = mover == TSide::Black ? position.Opponent : position.Mover;
  std::string text(64, '-');
  for (unsigned bit = 0; bit < 64; ++bit) {
    if (black >> bit & 1) text[bit] = 'X';
    if (white >> bit & 1) text[bit] = 'O';
  }
  return text + (mover == TSide::Black ? " X" : " O");
}

std::string MoveText(TSquare square) {
  if (square == PassSquare) return "pass";
  if (!IsPlayingSquare(square)) return "none";
  // A code is ten times the row plus the column, both from 1: 56 gives 'f' from 6 and '5' from 5.
  return {static_cast<char>('a' + square % 10 - 1), static_cast<char>('0' + square / 10)};
}

}  // namespace wthorize
