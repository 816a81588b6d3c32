// The trained weights of the pattern evaluation: PhaseCount tables of PhaseWeights each, laid
// out as solve/pattern_layout.h says, in quarters of a disc. pattern_weights.cc keeps them
// packed, one character a weight, so that the source stays small; they are unpacked once, when
// the program starts.
//
// pattern_weights.cc is made by bench/train_eval (cmake -DWTHORIZE_BENCH=ON, in build/bench):
//   bench/train_eval solve --games 30000 --seed 11 --from 10 --to 14 --threads 5 > a.txt
//   bench/train_eval solve --games 10000 --seed 12 --from 15 --to 17 --threads 5 > b.txt
//   bench/train_eval solve --games 12000 --seed 13 --from 15 --to 17 --threads 5 > c.txt
//   bench/train_eval fit --epochs 200 a.txt b.txt c.txt > ../../src/lib/solve/pattern_weights.cc
// The positions and their exact scores depend on the seeds alone (not on the threads, nor on
// the weights the solver orders its moves by), so the same commands make the same table. After
// a change of the layout the old table still builds (unpacked as far as it goes): it only
// slows the solves that make the new one.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "solve/pattern_layout.h"

namespace wthorize::solve {

// The characters of the packed weights, from the least weight, WeightFloor, up: printable ASCII
// but for the quote and the backslash, so that rows of them are plain string literals.
inline constexpr std::string_view WeightAlphabet =
    "!#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^_`abcdefghijklmnopqrstuvwxyz{|}~";
inline constexpr int WeightFloor = -46;
inline constexpr int WeightCeiling = WeightFloor + int(WeightAlphabet.size()) - 1;

extern const std::array<int8_t, WeightCount> PatternWeights;

// The weights of rows of packed characters, in order; a missing weight is zero.
template <size_t Rows>
std::array<int8_t, WeightCount> UnpackWeights(const std::array<std::string_view, Rows>& rows) {
  std::array<int8_t, 128> value{};
  for (size_t i = 0; i < WeightAlphabet.size(); ++i)
    value[size_t(WeightAlphabet[i])] = int8_t(WeightFloor + int(i));
  std::array<int8_t, WeightCount> weights{};
  size_t w = 0;
  for (std::string_view row : rows)
    for (char c : row)
      if (w < weights.size()) weights[w++] = value[size_t(c) & 127];
  return weights;
}

}  // namespace wthorize::solve
