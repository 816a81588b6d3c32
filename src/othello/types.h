// Core types of the Othello rules: cell codes, the 10x10 board, square codes, directions.
//
// A square code is 10 * row + column with rows and columns 1..8 (a1 = 11, h8 = 88, f5 = 56); it
// is the square's cell index in a TBoard and also the WTHOR move byte.
#pragma once

#include <array>
#include <cstdint>

using TCell = uint8_t;

// Cell codes; Black and White also name the two sides.
inline constexpr TCell Empty = 0;
inline constexpr TCell Black = 1;
inline constexpr TCell White = 2;
inline constexpr TCell Border = 3;

using TSquare = uint8_t;

// Marks a pass in a move text; never stored in a move list.
inline constexpr TSquare PassSquare = 128;

inline constexpr int BoardCells = 100;

// 100 cells, row r and column c (0..9) at 10 * r + c; rows 0 and 9 and columns 0 and 9 are the
// frame, which a new board fills with Border so that every walk stops there without a bounds test.
using TBoard = std::array<TCell, BoardCells>;

// Neighbour offsets, in the order the move rules try them.
inline constexpr std::array<int32_t, 8> Directions = {1, 10, 9, 11, -1, -10, -9, -11};

// The cells from which every walk starts: the 64 squares and the 14 frame cells between them.
inline constexpr int FirstWalkCell = 11;
inline constexpr int LastWalkCell = 88;

constexpr TSquare SquareAt(int row, int column) { return static_cast<TSquare>(10 * row + column); }

// One of the 64 playing squares (rows and columns 1..8).
constexpr bool IsPlayingSquare(unsigned code) {
  return code >= 11 && code <= 88 && code % 10 >= 1 && code % 10 <= 8;
}

static_assert(SquareAt(1, 1) == 11 && SquareAt(8, 8) == 88 && SquareAt(5, 6) == 56);
static_assert(IsPlayingSquare(11) && IsPlayingSquare(88) && !IsPlayingSquare(19) &&
              !IsPlayingSquare(20) && !IsPlayingSquare(10) && !IsPlayingSquare(89));
