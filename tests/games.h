// Games the tests share, as GGF move tags.
#pragma once

#include <string>

// Black wipes White out in nine moves (d3 c3 b3 d2 e1 d6 d7 e3 f4), leaving 51 empty squares:
// complete, 13 black discs; turned by the a8-h1 reflection it reads 38 42 4C 39 30 35 34 2E 23.
inline constexpr const char* Wipeout = "]B[d3]W[c3]B[b3]W[d2]B[e1]W[d6]B[d7]W[e3]B[f4]";
inline constexpr const char* WipeoutRecordMoves = "38 42 4C 39 30 35 34 2E 23";

// One standard game on a line of its own, from the standard start.
inline std::string GameLine(const std::string& black, const std::string& white,
                            const std::string& moves = Wipeout) {
  return "(;GM[Othello]PB[" + black + "]PW[" + white + "]TY[8]" + moves + ";)\n";
}
