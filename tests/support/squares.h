// Squares and games written as text in tests, fuzz targets and benchmarks: "f5" is square 56,
// "f5d6c3" a list of moves.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "othello/types.h"

namespace wthorize {

// The code of the square named like "f5" (column letter, row digit).
constexpr TSquare Sq(std::string_view name) { return SquareAt(name[1] - '0', name[0] - 'a' + 1); }

// The moves of a string such as "f5d6c3".
inline std::vector<TSquare> MovesOf(std::string_view moves) {
  std::vector<TSquare> squares;
  for (size_t i = 0; i + 1 < moves.size(); i += 2) squares.push_back(Sq(moves.substr(i, 2)));
  return squares;
}

// The name of a playing square, as "f5".
inline std::string SquareText(TSquare square) {
  return {static_cast<char>('a' + square % 10 - 1), static_cast<char>('0' + square / 10)};
}

static_assert(Sq("a1") == 11 && Sq("f5") == 56 && Sq("h8") == 88);

}  // namespace wthorize
