/*
 * Builds the lookup tables that the pattern evaluation reads: for each pattern place, the base-3
 * value of its packed squares, and for each phase, the weights unpacked from text.
 * PrepareEvaluation runs both fills once into the shared EvaluationTables, and the unpacking
 * relies on TiedFeature to tell stored weights from shared ones.
 */
#include <mutex>

#include "solve/pattern_weights.h"

namespace wthorize::solve {

TEvaluationTables EvaluationTables;

namespace {

// The pattern whose weights hold `index` of a phase's table; PatternCount for the others.
int PatternOf(int index) {
  int p = 0;
  while (p < PatternCount && index >= PatternOffsets[p + 1]) ++p;
  return p;
}

void FillDigits() {
  for (int i = 0; i < PlaceCount; ++i) {
    const TPatternPlace& place = PatternPlaces[size_t(i)];
    // The rank among the place's squares (its bit in Extract's packing) of each square's image.
    std::array<int, MaxPatternSquares> rank{};
    int squares = 0;
    for (uint64_t m = PatternMasks[size_t(place.Pattern)]; m != 0; m &= m - 1, ++squares) {
      const int image = ImageSquare(place.Symmetry, std::countr_zero(m));
      // Counting the mask's bits below the image gives its position in the packed bits: with mask
      // bits 3, 8 and 12, an image at 12 has rank 2.
      rank[size_t(squares)] = std::popcount(place.Mask & (BitOf(unsigned(image)) - 1));
    }
    auto& digits = EvaluationTables.Digits[size_t(i)];
    for (unsigned bits = 0; bits < digits.size(); ++bits) {
      int value = 0;
      for (int k = 0; k < squares; ++k)
        if (bits >> rank[size_t(k)] & 1) value += Powers3[size_t(k)];
      digits[bits] = uint16_t(value);
    }
  }
}

void UnpackWeights() {
  std::array<int8_t, 128> value{};
  for (size_t i = 0; i < WeightAlphabet.size(); ++i)
    value[size_t(WeightAlphabet[i])] = int8_t(WeightFloor + int(i));
  size_t row = 0, column = 0;
  const auto next = [&]() -> int8_t {
    while (row < PackedWeights.size() && column >= PackedWeights[row].size()) ++row, column = 0;
    if (row == PackedWeights.size()) return 0;  // a table made for a smaller layout
    return value[size_t(PackedWeights[row][column++]) & 127];
  };
  auto& weights = EvaluationTables.Weights;
  for (int phase = 0; phase < PhaseCount; ++phase)
    for (int index = 0; index < PhaseWeights; ++index) {
      const int tied = TiedFeature(index), at = phase * PhaseWeights;
      // The text holds one character for each tied set, at its first index, so next() must run in
      // index order; a shared weight lies earlier in the same phase and is already filled.
      weights[size_t(at + index)] = tied == index ? next() : weights[size_t(at + tied)];
    }
}

}  // namespace

int TiedFeature(int index) {
  const int p = PatternOf(index);
  if (p == PatternCount) return index;
  return PatternOffsets[p] + CanonicalConfiguration(p, index - PatternOffsets[p]);
}

void PrepareEvaluation() {
  static std::once_flag once;
  std::call_once(once, [] {
    FillDigits();
    UnpackWeights();
  });
}

}  // namespace wthorize::solve
