// A rough value of a position for the side to move, for move ordering only, never a score: the
// search sorts the moves far from the end by a shallow look-ahead over it. Each term is one
// that makes the next moves easy for one side and hard for the other: mobility (corner moves
// twice), corners held, potential mobility (the empty squares next to the other side's discs)
// and the X-squares (b2, g2, b7, g7) taken next to an empty corner, which give the corner away.
// The weights were tuned by the node counts of solves of positions from random games.
#pragma once

#include <bit>
#include <cstdint>

#include "solve/bitboard.h"

namespace wthorize::solve {

namespace {

inline constexpr uint64_t XSquares = 0x0042000000004200u;

// The discs and the squares next to them (eight directions).
constexpr uint64_t WithNeighbours(uint64_t discs) {
  const uint64_t row = discs | (discs >> 1 & 0x7F7F7F7F7F7F7F7Fu) |
                       (discs << 1 & 0xFEFEFEFEFEFEFEFEu);
  return row | row << 8 | row >> 8;
}

// The empty squares next to `discs`: where the other side may move later.
constexpr int PotentialMobility(uint64_t discs, uint64_t empty) {
  return std::popcount(empty & WithNeighbours(discs));
}

constexpr int Estimate(uint64_t own, uint64_t other) {
  const uint64_t mine = LegalMoves(own, other), theirs = LegalMoves(other, own);
  const uint64_t empty = ~(own | other);
  const uint64_t exposed = XSquares & WithNeighbours(empty & Corners);
  return 3 * (std::popcount(mine) - std::popcount(theirs)) +
         3 * (std::popcount(mine & Corners) - std::popcount(theirs & Corners)) +
         8 * (std::popcount(own & Corners) - std::popcount(other & Corners)) +
         (PotentialMobility(other, empty) - PotentialMobility(own, empty)) -
         4 * (std::popcount(own & exposed) - std::popcount(other & exposed));
}

}  // namespace

}  // namespace wthorize::solve
