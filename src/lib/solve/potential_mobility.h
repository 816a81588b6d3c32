// Potential mobility: the empty squares next to a side's discs, where the other side may move
// later. A move that leaves the opponent few of them is tried early.
#pragma once

#include <bit>
#include <cstdint>

namespace wthorize::solve {

namespace {

// The discs and the squares next to them (eight directions).
constexpr uint64_t WithNeighbours(uint64_t discs) {
  const uint64_t row =
      discs | (discs >> 1 & 0x7F7F7F7F7F7F7F7Fu) | (discs << 1 & 0xFEFEFEFEFEFEFEFEu);
  return row | row << 8 | row >> 8;
}

// The empty squares next to `discs`: where the other side may move later.
constexpr int PotentialMobility(uint64_t discs, uint64_t empty) {
  return std::popcount(empty & WithNeighbours(discs));
}

}  // namespace

}  // namespace wthorize::solve
