// The pattern evaluation: the final disc difference that the trained weights expect for the
// side to move, in eighths of a disc, for move ordering only, never a score. The same for the
// eight images of a position under the board's symmetries (solve/pattern_layout.h).
#pragma once

#include <cstdint>

#include "solve/pattern_layout.h"
#include "solve/pattern_weights.h"

namespace wthorize::solve {

namespace {

inline int Evaluate(uint64_t own, uint64_t other, int empties) {
  const int8_t* weights = PatternWeights.data() + PhaseOf(empties) * PhaseWeights;
  int sum = 0;
  ForEachFeature(own, other, [&](int index) { sum += weights[index]; });
  return sum;
}

}  // namespace

}  // namespace wthorize::solve
