// Moves and flips on two bitboards, the solver's board: bit 8 * (row - 1) + column - 1, a1 = bit
// 0, h8 = bit 63, as in othello/replay_board.h. Inline and branch-light: the search runs them
// hundreds of millions of times. No allocation, no exceptions.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "othello/types.h"

namespace wthorize::solve {

// In a namespace of each translation unit's own: the search is compiled twice, once for the
// processors with AVX2 (search_avx2.cc), and each build must keep its own copies.
namespace {

// Columns b..g: a run along a row or a diagonal never crosses the board's edge through these.
inline constexpr uint64_t InnerColumns = 0x7E7E7E7E7E7E7E7Eu;
inline constexpr uint64_t Corners = 0x8100000000000081u;

constexpr uint64_t BitOf(unsigned bit) { return uint64_t{1} << bit; }

// The square code (11..88) of a bit, and back.
constexpr TSquare SquareOfBit(unsigned bit) { return TSquare(10 * (bit / 8 + 1) + bit % 8 + 1); }
constexpr unsigned BitOfSquare(TSquare square) { return 8u * (square / 10 - 1) + square % 10 - 1; }

// The squares one step past a run of `run` discs that starts next to an `own` disc, along
// <<shift. Doubling: the run grows by one, then by pairs, covering the six squares that a run
// on a line of eight can hold.
constexpr uint64_t RunEndsUp(uint64_t own, uint64_t run, unsigned shift) {
  uint64_t x = run & (own << shift);
  x |= run & (x << shift);
  const uint64_t pairs = run & (run << shift);
  x |= pairs & (x << 2 * shift);
  x |= pairs & (x << 2 * shift);
  return x << shift;
}

constexpr uint64_t RunEndsDown(uint64_t own, uint64_t run, unsigned shift) {
  uint64_t x = run & (own >> shift);
  x |= run & (x >> shift);
  const uint64_t pairs = run & (run >> shift);
  x |= pairs & (x >> 2 * shift);
  x |= pairs & (x >> 2 * shift);
  return x >> shift;
}

// The empty squares on which `own` brackets at least one line of `other` discs.
constexpr uint64_t LegalMoves(uint64_t own, uint64_t other) {
  const uint64_t inner = other & InnerColumns;
  const uint64_t ends = RunEndsUp(own, inner, 1) | RunEndsDown(own, inner, 1) |
                        RunEndsUp(own, other, 8) | RunEndsDown(own, other, 8) |
                        RunEndsUp(own, inner, 7) | RunEndsDown(own, inner, 7) |
                        RunEndsUp(own, inner, 9) | RunEndsDown(own, inner, 9);
  return ends & ~(own | other);
}

// The rays from each square in the eight directions, the square itself left out: four going up
// the bit order (east, north-west, north, north-east) and four going down.
struct TRays {
  std::array<std::array<uint64_t, 4>, 64> Up;
  std::array<std::array<uint64_t, 4>, 64> Down;
};

constexpr TRays MakeRays() {
  TRays rays{};
  constexpr int RowSteps[4] = {0, 1, 1, 1}, ColumnSteps[4] = {1, -1, 0, 1};
  for (int bit = 0; bit < 64; ++bit)
    for (int d = 0; d < 4; ++d)
      for (int sign : {1, -1}) {
        uint64_t ray = 0;
        int row = bit / 8 + sign * RowSteps[d], column = bit % 8 + sign * ColumnSteps[d];
        while (row >= 0 && row < 8 && column >= 0 && column < 8) {
          ray |= BitOf(unsigned(8 * row + column));
          row += sign * RowSteps[d];
          column += sign * ColumnSteps[d];
        }
        (sign > 0 ? rays.Up : rays.Down)[bit][d] = ray;
      }
  return rays;
}

inline constexpr TRays Rays = MakeRays();

// The `other` discs that an `own` disc on `bit` brackets; zero when the move is not legal. The
// square itself is not looked at. Along a ray the first square that `other` does not hold
// closes the run when `own` holds it: the lowest such bit going up, the highest going down.
inline uint64_t Flips(unsigned bit, uint64_t own, uint64_t other) {
  uint64_t flips = 0;
  const auto& up = Rays.Up[bit];
  const auto& down = Rays.Down[bit];
  for (int d = 0; d < 4; ++d) {
    // Going up: a closer beyond the ray's end is bit 64's stand-in, the top bit never in a ray.
    const uint64_t stops = (up[d] & ~other) | BitOf(63);
    const uint64_t first = stops & (0 - stops);
    const uint64_t run = (first - 1) & up[d];
    flips |= (first & own & up[d]) != 0 ? run : 0;
    // Going down: the highest stop; bit 0 stands in when there is none (never below a ray).
    const uint64_t downStops = (down[d] & ~other) | 1;
    const uint64_t last = BitOf(63u - unsigned(std::countl_zero(downStops)));
    const uint64_t downRun = ~((last << 1) - 1) & down[d];
    flips |= (last & own & down[d]) != 0 ? downRun : 0;
  }
  return flips;
}

// The final disc difference for the side with `own` discs when neither side can move: the
// empty squares go to the winner.
constexpr int FinalScore(uint64_t own, uint64_t other) {
  const int mine = std::popcount(own), theirs = std::popcount(other);
  const int difference = mine - theirs, empties = 64 - mine - theirs;
  return difference > 0 ? difference + empties : difference < 0 ? difference - empties : 0;
}

}  // namespace

}  // namespace wthorize::solve
