// Positions as text, the form endgame test files use: 64 characters for a1..h8 row by row
// (a1, b1, ..., h1, a2, ...), `X` or `*` for Black, `O` for White, `-` for an empty square, then
// blanks and the side to move, `X` or `O`; anything after a `;` is a comment.
#pragma once

#include <string>
#include <string_view>

#include "othello/types.h"
#include "solve/endgame.h"

namespace wthorize {

struct TPositionLine {
  TPosition Position;  // from the side to move
  TSide Mover = TSide::Black;
  std::string Comment;  // after the ';', blanks around it removed
};

enum class TLineKind {
  Position,  // a position was read
  Blank,     // nothing but blanks and perhaps a comment
  Bad,       // not a position; the reason is given
};

// Reads one line (without its LF; a CR at its end is a blank). For Bad, `error` says what is
// wrong, bytes below 0x20 and 0x7F shown as \ooo.
TLineKind ReadPositionLine(std::string_view line, TPositionLine& read, std::string& error);

// The 64 squares and the side to move, as ReadPositionLine reads them ("X" for Black).
std::string PositionText(const TPosition& position, TSide mover);

// The name of a square code as "f5"; "pass" for PassSquare, "none" for anything else.
std::string MoveText(TSquare square);

// `text` with bytes below 0x20 and 0x7F written as \ooo octal, and the backslash as \\.
std::string EscapedText(std::string_view text);

}  // namespace wthorize
