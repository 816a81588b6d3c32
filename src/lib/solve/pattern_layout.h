// The features of the pattern evaluation (solve/evaluation.h) and where their weights lie in the
// trained table (solve/pattern_weights.h). Shared by the search and by the tool that trains the
// weights (bench/train_eval.cc), so both index the table alike.
//
// A pattern is a set of squares near the edge or on a line, its squares in the order of their
// bits; its configuration (each square empty, own or other) is a base-3 number. It is read on
// each of its places on the board, its images under the symmetries of the square, the squares
// taken in their images' order, with one weight table for all places. A pattern that is its
// own image under some symmetry (an edge under the mirror that reverses it) reads the same
// discs in another order there: its weights are tied, a configuration and its mirrored one
// having the same weight. So the evaluation of a position and of any of its images is the same
// sum.
//
// Beside the patterns: the number of the mover's legal moves and of the other side's (one
// weight each count) and a constant. Each phase (a range of empty squares) has a table of its
// own.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <utility>

#include "solve/bitboard.h"

namespace wthorize::solve {

namespace {

// a1..h1, b2, g2: the edge with its two X-squares; a1..c3: the corner's 3x3 square; a1..e2: the
// corner's 2x5 rectangle; rows 2, 3 and 4; the diagonals of eight and seven squares. (The
// diagonals of six, five and four squares too gave no fewer nodes, and cost time.)
inline constexpr std::array<uint64_t, 8> PatternMasks = {
    0x00000000000042FFu, 0x0000000000070707u, 0x0000000000001F1Fu, 0x000000000000FF00u,
    0x0000000000FF0000u, 0x00000000FF000000u, 0x8040201008040201u, 0x0080402010080402u};
inline constexpr int PatternCount = int(PatternMasks.size());
inline constexpr int MaxPatternSquares = 10;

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

// The square (bit) that `square` becomes under symmetry `symmetry`: bit 0 reverses the rows,
// bit 1 the columns, bit 2 turns the board over its a1-h8 diagonal.
constexpr int ImageSquare(int symmetry, int square) {
  int row = square / 8, column = square % 8;
  if (symmetry & 1) row = 7 - row;
  if (symmetry & 2) column = 7 - column;
  if (symmetry & 4) std::swap(row, column);
  return 8 * row + column;
}

constexpr uint64_t ImageMask(int symmetry, uint64_t mask) {
  uint64_t image = 0;
  for (; mask != 0; mask &= mask - 1)
    image |= BitOf(unsigned(ImageSquare(symmetry, std::countr_zero(mask))));
  return image;
}

// One place of a pattern: its squares, the pattern and the symmetry that puts it there.
struct TPatternPlace {
  uint64_t Mask;
  int Pattern;
  int Symmetry;
};

inline constexpr int PlaceCount = [] {
  int count = 0;
  for (uint64_t mask : PatternMasks)
    for (int s = 0; s < 8; ++s) {
      bool first = true;
      for (int t = 0; t < s; ++t) first = first && ImageMask(t, mask) != ImageMask(s, mask);
      count += first;
    }
  return count;
}();

inline constexpr std::array<TPatternPlace, PlaceCount> PatternPlaces = [] {
  std::array<TPatternPlace, PlaceCount> places{};
  int n = 0;
  for (int p = 0; p < PatternCount; ++p)
    for (int s = 0; s < 8; ++s) {
      bool first = true;
      for (int t = 0; t < s; ++t)
        first = first && ImageMask(t, PatternMasks[p]) != ImageMask(s, PatternMasks[p]);
      if (first) places[n++] = {ImageMask(s, PatternMasks[p]), p, s};
    }
  return places;
}();

// For each pattern, the symmetries other than the identity that map it onto itself, each as
// where it moves each square (in the order of the squares' bits).
struct TSelfImages {
  int Count = 0;
  std::array<std::array<int, MaxPatternSquares>, 7> Place{};
};

inline constexpr std::array<TSelfImages, PatternCount> SelfImages = [] {
  std::array<TSelfImages, PatternCount> images{};
  for (int p = 0; p < PatternCount; ++p) {
    const uint64_t mask = PatternMasks[size_t(p)];
    for (int s = 1; s < 8; ++s) {
      if (ImageMask(s, mask) != mask) continue;
      auto& place = images[size_t(p)].Place[size_t(images[size_t(p)].Count++)];
      int k = 0;
      for (uint64_t m = mask; m != 0; m &= m - 1, ++k) {
        const int image = ImageSquare(s, std::countr_zero(m));
        place[size_t(k)] = std::popcount(mask & (BitOf(unsigned(image)) - 1));
      }
    }
  }
  return images;
}();

inline constexpr std::array<int, MaxPatternSquares + 1> Powers3 = [] {
  std::array<int, MaxPatternSquares + 1> powers{};
  for (int k = 0; k <= MaxPatternSquares; ++k) powers[size_t(k)] = Power3(k);
  return powers;
}();

// The configuration that stands for the tied ones: the least of its images under the
// symmetries that map the pattern onto itself.
constexpr int CanonicalConfiguration(int p, int configuration) {
  std::array<int, MaxPatternSquares> digits{};
  const int squares = std::popcount(PatternMasks[size_t(p)]);
  for (int k = 0, c = configuration; k < squares; ++k, c /= 3) digits[size_t(k)] = c % 3;
  int least = configuration;
  const TSelfImages& images = SelfImages[size_t(p)];
  for (int i = 0; i < images.Count; ++i) {
    int permuted = 0;
    for (int k = 0; k < squares; ++k)
      permuted += digits[size_t(k)] * Powers3[size_t(images.Place[size_t(i)][size_t(k)])];
    least = std::min(least, permuted);
  }
  return least;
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

}  // namespace

// What the evaluation reads, made from the packed table by PrepareEvaluation
// (solve/pattern_weights.h) before the first evaluation: the weights of every configuration
// (tied ones repeated), and for each place the base-3 value in the pattern's order of every
// set of its squares as Extract packs them.
struct TEvaluationTables {
  std::array<int8_t, WeightCount> Weights;
  std::array<std::array<uint16_t, 1 << MaxPatternSquares>, PlaceCount> Digits;
};
extern TEvaluationTables EvaluationTables;

namespace {

// The index of the configuration of place `i` in a phase's table.
template <size_t I>
inline int PlaceFeature(uint64_t own, uint64_t other) {
  constexpr uint64_t mask = PatternPlaces[I].Mask;
  constexpr int offset = PatternOffsets[size_t(PatternPlaces[I].Pattern)];
  const auto& digits = EvaluationTables.Digits[I];
  return offset + digits[Extract(own, mask)] + 2 * digits[Extract(other, mask)];
}

// Calls `feature(index)` with the index in a phase's table of every feature of the position
// (own to move): the configuration of each place of each pattern, the two mobilities and the
// constant. The places are unrolled, so that each mask and offset is a constant of the code
// (the evaluation's loads are then its tables' alone).
template <class TFeature>
inline void ForEachFeature(uint64_t own, uint64_t other, TFeature&& feature) {
  const uint64_t ownMoves = LegalMoves(own, other), otherMoves = LegalMoves(other, own);
  feature(OwnMobilityOffset + std::min(std::popcount(ownMoves), MobilityLimit - 1));
  feature(OtherMobilityOffset + std::min(std::popcount(otherMoves), MobilityLimit - 1));
  feature(ConstantOffset);
  [&]<size_t... I>(std::index_sequence<I...>) {
    (feature(PlaceFeature<I>(own, other)), ...);
  }(std::make_index_sequence<PlaceCount>());
}

}  // namespace

}  // namespace wthorize::solve
