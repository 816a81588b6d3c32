// Boards written as diagrams in tests: rows a1..h1 first, '-' Empty, '*' Black, 'O' White,
// '#' Border on a playing square; other characters (spaces) are skipped. Squares after the
// diagram's last character are Empty; the frame is Border.
#pragma once

#include <string>
#include <string_view>

#include "othello/board.h"

namespace wthorize {

inline TBoard BoardFromDiagram(std::string_view diagram) {
  TBoard board = BorderBoard();
  for (int square = 11; square <= 88; ++square)
    if (IsPlayingSquare(static_cast<unsigned>(square))) board[square] = Empty;
  int row = 1, column = 1;
  for (char c : diagram) {
    TCell cell;
    if (c == '-')
      cell = Empty;
    else if (c == '*')
      cell = Black;
    else if (c == 'O')
      cell = White;
    else if (c == '#')
      cell = Border;
    else
      continue;
    board[SquareAt(row, column)] = cell;
    if (++column > 8) column = 1, ++row;
  }
  return board;
}

inline std::string DiagramOf(const TBoard& board) {
  std::string text;
  for (int row = 1; row <= 8; ++row) {
    for (int column = 1; column <= 8; ++column) text += "-*O#"[board[SquareAt(row, column)] & 3];
    text += '\n';
  }
  return text;
}

}  // namespace wthorize
