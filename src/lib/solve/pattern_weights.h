// The trained weights of the pattern evaluation: PhaseCount tables laid out as
// solve/pattern_layout.h says, in quarters of a disc. pattern_weights.cc keeps them packed, one
// character a weight and only the first (the least) of each set of tied configurations, so that
// the source stays small; PrepareEvaluation unpacks them.
//
// pattern_weights.cc is made by bench/train_eval (cmake -DWTHORIZE_BENCH=ON; in build/bench,
// the last command's output to src/lib/solve/pattern_weights.cc):
//   bench/train_eval solve --games 30000 --seed 11 --from 10 --to 14 --threads 5 > a.txt
//   bench/train_eval solve --games 10000 --seed 12 --from 15 --to 17 --threads 5 > b.txt
//   bench/train_eval solve --games 12000 --seed 13 --from 15 --to 17 --threads 5 > c.txt
//   bench/train_eval solve --games 12000 --seed 14 --from 15 --to 17 --threads 5 > d.txt
//   bench/train_eval fit --epochs 200 a.txt b.txt c.txt d.txt > pattern_weights.cc
// The positions and their exact scores depend on the seeds alone (not on the threads, nor on
// the weights the solver orders its moves by), so the same commands make the same table. After
// a change of the layout the old table still builds (unpacked as far as it goes): it only
// slows the solves that make the new one.
#pragma once

#include <span>
#include <string_view>

#include "solve/pattern_layout.h"

namespace wthorize::solve {

// The characters of the packed weights, from the least weight, WeightFloor, up: printable ASCII
// but for the quote, the backslash and the question mark (no trigraphs), so that rows of them
// are plain string literals.
inline constexpr std::string_view WeightAlphabet =
    "!#$%&'()*+,-./0123456789:;<=>@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^_`abcdefghijklmnopqrstuvwxyz{|}~";
inline constexpr int WeightFloor = -46;
inline constexpr int WeightCeiling = WeightFloor + int(WeightAlphabet.size()) - 1;

// The rows of packed weights (pattern_weights.cc): the weights of the table in order, but for
// the configurations that are not the first of their tied set.
extern const std::span<const std::string_view> PackedWeights;

// Fills EvaluationTables (solve/pattern_layout.h), once: every TEndgameSolver calls it when it
// is made, before any evaluation. Thread-safe.
void PrepareEvaluation();

// The index in a phase's table of the weight that the feature `index` shares: the first of
// its tied set (itself for the mobilities and the constant).
int TiedFeature(int index);

}  // namespace wthorize::solve
