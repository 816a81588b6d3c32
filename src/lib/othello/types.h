// Core types of the Othello rules: cells, sides, square codes, the 10x10 board, directions.
//
// A square code is 10 * row + column with rows and columns 1..8 (a1 = 11, h8 = 88, f5 = 56); it
// is the square's cell index in a TBoard and also the WTHOR move byte. A move text can give any
// byte, so a TSquare holds every value 0..255, not only the 64 squares.
#pragma once

#include <array>
#include <cstdint>

namespace wthorize {

// What one cell of a board holds. Black and White also name the colours of the reference rules.
enum TCell : uint8_t { Empty = 0, Black = 1, White = 2, Border = 3 };

// The side that moves in a replay: only ever one of the two colours.
enum class TSide : uint8_t { Black = 1, White = 2 };

constexpr TCell CellOf(TSide side) { return static_cast<TCell>(side); }
constexpr TSide OtherSide(TSide side) { return side == TSide::Black ? TSide::White : TSide::Black; }

// A square code, or any other byte that a move text gave.
enum TSquare : uint8_t {};

// Marks a pass in a move text; never stored in a move list.
inline constexpr TSquare PassSquare = TSquare{128};

inline constexpr int BoardCells = 100;

// 100 cells, row r and column c (0..9) at 10 * r + c; rows 0 and 9 and columns 0 and 9 are the
// frame, which a new board fills with Border so that every walk stops there without a bounds test.
using TBoard = std::array<TCell, BoardCells>;

// Neighbour offsets, in the order the move rules try them.
inline constexpr std::array<int32_t, 8> Directions = {1, 10, 9, 11, -1, -10, -9, -11};

// The cells from which every walk starts: the 64 squares and the 14 frame cells between them.
inline constexpr int FirstWalkCell = 11;
inline constexpr int LastWalkCell = 88;

constexpr TSquare SquareAt(int row, int column) { return TSquare(10 * row + column); }

// One of the 64 playing squares (rows and columns 1..8).
constexpr bool IsPlayingSquare(unsigned code) {
  return code >= 11 && code <= 88 && code % 10 >= 1 && code % 10 <= 8;
}

inline constexpr TSquare F5 = SquareAt(5, 6);

// Every cell Border: the board a start-position reader fills in.
constexpr TBoard BorderBoard() {
  TBoard board{};
  board.fill(Border);
  return board;
}

// The standard start: White on d4 and e5, Black on d5 and e4, the other squares Empty.
inline constexpr TBoard StandardStart = [] {
  TBoard board = BorderBoard();
  for (int row = 1; row <= 8; ++row)
    for (int column = 1; column <= 8; ++column) board[SquareAt(row, column)] = Empty;
  board[SquareAt(4, 4)] = White;
  board[SquareAt(5, 5)] = White;
  board[SquareAt(5, 4)] = Black;
  board[SquareAt(4, 5)] = Black;
  return board;
}();

static_assert(SquareAt(1, 1) == 11 && SquareAt(8, 8) == 88 && F5 == 56);
static_assert(IsPlayingSquare(11) && IsPlayingSquare(88) && !IsPlayingSquare(19) &&
              !IsPlayingSquare(20) && !IsPlayingSquare(10) && !IsPlayingSquare(89));
static_assert(StandardStart[44] == White && StandardStart[55] == White &&
              StandardStart[45] == Black && StandardStart[54] == Black &&
              StandardStart[43] == Empty && StandardStart[10] == Border);

}  // namespace wthorize
