// The features of the pattern evaluation (solve/evaluation.h) and where their weights lie in the
// trained table (solve/pattern_weights.h). Shared by the search and by the tool that trains the
// weights (bench/train_eval.cc), so both index the table alike.
//
// A pattern is a set of squares near the edge or on a line; its configuration (each square
// empty, own or other) is a base-3 number, the squares taken in the order of their bits. Each
// pattern is read on the eight images of the board under the symmetries of the square, with one
// weight table for all eight, so that the evaluation of a position and of any of its images is
// the same sum. A pattern that is its own mirror image (an edge) is read twice on each of its
// places, once from either end: the weights learn that as well as anything else.
//
// Beside the patterns: the number of the mover's legal moves and of the other side's (one
// weight each count) and a constant. Each phase (a range of empty squares) has a table of its
// own.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "solve/bitboard.h"

namespace wthorize::solve {

namespace {

// a1..h1, b2, g2: the edge with its two X-squares; a1..c3: the corner's 3x3 square; a1..e2: the
// corner's 2x5 rectangle; rows 2, 3 and 4; the diagonals of eight, seven, six, five and four
// squares from the first row.
inline constexpr std::array<uint64_t, 11> PatternMasks = {
    0x00000000000042FFu, 0x0000000000070707u, 0x0000000000001F1Fu, 0x000000000000FF00u,
    0x0000000000FF0000u, 0x00000000FF000000u, 0x8040201008040201u, 0x0080402010080402u,
    0x0000804020100804u, 0x0000008040201008u, 0x0000000080402010u};
inline constexpr int PatternCount = int(PatternMasks.size());

constexpr int Power3(int n) { return n == 0 ? 1 : 3 * Power3(n - 1); }

// Where each pattern's weights start in a phase's table, and the other features after them.
inline constexpr std::array<int, PatternCount + 1> PatternOffsets = [] {
  std::array<int, PatternCount + 1> offsets{};
  for (int p = 0; p < PatternCount; ++p)
    offsets[p + 1] = offsets[p] + Power3(std::popcount(PatternMasks[p]));
  return offsets;
}();
inline constexpr int MobilityLimit = 34;  // counts of legal moves 0..33 (33 stands for more)
inline constexpr int OwnMobilityOffset = PatternOffsets[PatternCount];
inline constexpr int OtherMobilityOffset = OwnMobilityOffset + MobilityLimit;
inline constexpr int ConstantOffset = OtherMobilityOffset + MobilityLimit;
inline constexpr int PhaseWeights = ConstantOffset + 1;

// The phases by empty squares (the table's phase boundaries; one phase: every position alike).
inline constexpr int PhaseCount = 1;
constexpr int PhaseOf(int /*empties*/) { return 0; }
inline constexpr int WeightCount = PhaseCount * PhaseWeights;

// The units of a weight: a quarter of a disc of the final difference.
inline constexpr int EvaluationScale = 4;

// The base-3 value of the squares whose bits are set in a number of up to ten bits.
inline constexpr std::array<uint16_t, 1024> Ternary = [] {
  std::array<uint16_t, 1024> values{};
  for (int bits = 0; bits < 1024; ++bits)
    for (int i = 0; i < 10; ++i)
      if (bits >> i & 1) values[bits] = uint16_t(values[bits] + Power3(i));
  return values;
}();

// The symmetries: rows reversed, columns reversed, and the board turned over its a1-h8 diagonal.
constexpr uint64_t FlipRows(uint64_t b) { return __builtin_bswap64(b); }

constexpr uint64_t FlipColumns(uint64_t b) {
  b = (b >> 1 & 0x5555555555555555u) | (b & 0x5555555555555555u) << 1;
  b = (b >> 2 & 0x3333333333333333u) | (b & 0x3333333333333333u) << 2;
  return (b >> 4 & 0x0F0F0F0F0F0F0F0Fu) | (b & 0x0F0F0F0F0F0F0F0Fu) << 4;
}

constexpr uint64_t FlipDiagonal(uint64_t b) {
  uint64_t t = 0x0F0F0F0F00000000u & (b ^ b << 28);
  b ^= t ^ t >> 28;
  t = 0x3333000033330000u & (b ^ b << 14);
  b ^= t ^ t >> 14;
  t = 0x5500550055005500u & (b ^ b << 7);
  return b ^ t ^ t >> 7;
}

// The bits of `b` under `mask`, packed from bit 0 in the mask's order (BMI2's PEXT).
inline uint64_t Extract(uint64_t b, uint64_t mask) {
#if defined(__BMI2__)
  return __builtin_ia32_pext_di(b, mask);
#else
  uint64_t packed = 0;
  for (uint64_t out = 1; mask != 0; mask &= mask - 1, out <<= 1)
    if (b & mask & (0 - mask)) packed |= out;
  return packed;
#endif
}

// Calls `feature(index)` with the index in a phase's table of every feature of the position
// (own to move): 8 * PatternCount pattern weights, the two mobilities and the constant.
template <class TFeature>
inline void ForEachFeature(uint64_t own, uint64_t other, TFeature&& feature) {
  const uint64_t ownMoves = LegalMoves(own, other), otherMoves = LegalMoves(other, own);
  feature(OwnMobilityOffset + std::min(std::popcount(ownMoves), MobilityLimit - 1));
  feature(OtherMobilityOffset + std::min(std::popcount(otherMoves), MobilityLimit - 1));
  feature(ConstantOffset);
  for (int image = 0; image < 8; ++image) {
    uint64_t o = own, t = other;
    if (image & 1) o = FlipRows(o), t = FlipRows(t);
    if (image & 2) o = FlipColumns(o), t = FlipColumns(t);
    if (image & 4) o = FlipDiagonal(o), t = FlipDiagonal(t);
    for (int p = 0; p < PatternCount; ++p)
      feature(PatternOffsets[p] + Ternary[Extract(o, PatternMasks[p])] +
              2 * Ternary[Extract(t, PatternMasks[p])]);
  }
}

}  // namespace

}  // namespace wthorize::solve
