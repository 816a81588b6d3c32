// train_eval: trains the solver's pattern evaluation (src/lib/solve/pattern_layout.h), the
// order of its moves far from the end. Not part of any program: the weights it fits are kept in
// src/lib/solve/pattern_weights.cc.
//
//   train_eval solve --games N --seed S --from A --to B [--threads T] > positions.txt
//       plays N random legal games (game i depends only on the seed and i), takes each game's
//       positions with A..B empty squares and solves them exactly; one line a position:
//       "own other empties score", the discs as hexadecimal bitboards from the side to move.
//   train_eval fit [--epochs K] positions.txt... > pattern_weights.cc
//       fits the weights to the exact scores by least squares (gradient steps, each weight's
//       step scaled by how many positions use it) and writes the table's source.
#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "solve/bitboard.h"
#include "solve/endgame.h"
#include "solve/pattern_layout.h"
#include "solve/pattern_weights.h"

namespace {

using namespace wthorize;
using namespace wthorize::solve;

struct TSample {
  uint64_t Own, Other;
  int Empties, Score;
};

// splitmix64, as the benchmark's corpus draws its games.
struct TRandom {
  uint64_t State;
  uint64_t Next() {
    uint64_t z = (State += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
};

// The positions with `from`..`to` empty squares of one random game, from the side to move.
std::vector<TSample> GamePositions(uint64_t seed, uint64_t game, int from, int to) {
  TRandom random{seed * 0x100000001b3u + game};
  uint64_t own = 0x0000000810000000u, other = 0x0000001008000000u;  // Black to move
  std::vector<TSample> positions;
  for (int empties = 60; empties >= from;) {
    uint64_t moves = LegalMoves(own, other);
    if (moves == 0) {
      if (LegalMoves(other, own) == 0) break;
      std::swap(own, other);
      continue;
    }
    for (uint64_t skip = random.Next() % uint64_t(std::popcount(moves)); skip > 0; --skip)
      moves &= moves - 1;
    const unsigned bit = unsigned(std::countr_zero(moves));
    const uint64_t flips = Flips(bit, own, other);
    own |= flips | BitOf(bit);
    other &= ~flips;
    std::swap(own, other);
    if (--empties <= to && empties >= from) positions.push_back({own, other, empties, 0});
  }
  return positions;
}

int Solve(uint64_t games, uint64_t seed, int from, int to, unsigned threads) {
  std::vector<std::vector<TSample>> solved(games);
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      TEndgameSolver solver;
      for (uint64_t game = t; game < games; game += threads) {
        solved[game] = GamePositions(seed, game, from, to);
        for (TSample& sample : solved[game])
          sample.Score = solver.Solve({sample.Own, sample.Other}).Score;
      }
    });
  for (std::thread& worker : workers) worker.join();
  for (const auto& game : solved)
    for (const TSample& s : game)
      std::printf("%016" PRIx64 " %016" PRIx64 " %d %d\n", s.Own, s.Other, s.Empties, s.Score);
  return 0;
}

std::vector<TSample> Load(const char* path) {
  std::vector<TSample> samples;
  FILE* file = std::fopen(path, "r");
  if (!file) {
    std::perror(path);
    std::exit(1);
  }
  TSample s;
  while (std::fscanf(file, "%" SCNx64 " %" SCNx64 " %d %d", &s.Own, &s.Other, &s.Empties,
                     &s.Score) == 4)
    samples.push_back(s);
  std::fclose(file);
  return samples;
}

constexpr int FeaturesPerSample = 3 + PlaceCount;

// The weights' indices in the whole table (phase included) of each sample, tied
// configurations sharing the first one's weight.
std::vector<int> FeaturesOf(const std::vector<TSample>& samples) {
  std::vector<int> tied(PhaseWeights);
  for (int index = 0; index < PhaseWeights; ++index) tied[size_t(index)] = TiedFeature(index);
  std::vector<int> features;
  features.reserve(samples.size() * FeaturesPerSample);
  for (const TSample& s : samples) {
    const int base = PhaseOf(s.Empties) * PhaseWeights;
    ForEachFeature(s.Own, s.Other,
                   [&](int index) { features.push_back(base + tied[size_t(index)]); });
  }
  return features;
}

double Predict(const std::vector<double>& weights, const int* features) {
  double sum = 0;
  for (int f = 0; f < FeaturesPerSample; ++f) sum += weights[size_t(features[f])];
  return sum;
}

// A weight as the table keeps it: in quarters of a disc, within the packed characters' range.
int Stored(double weight) {
  return int(std::lround(
      std::clamp(weight * EvaluationScale, double(WeightFloor), double(WeightCeiling))));
}

// Root mean square error (in discs) of the samples from `begin` to `end`; `stored`: with the
// weights as the table keeps them (Stored).
double Error(const std::vector<double>& weights, const std::vector<int>& features,
             const std::vector<TSample>& samples, size_t begin, size_t end, bool stored) {
  double sum = 0;
  for (size_t i = begin; i < end; ++i) {
    double p = 0;
    for (int f = 0; f < FeaturesPerSample; ++f) {
      const double w = weights[size_t(features[i * FeaturesPerSample + size_t(f)])];
      p += stored ? double(Stored(w)) / EvaluationScale : w;
    }
    sum += (p - samples[i].Score) * (p - samples[i].Score);
  }
  return std::sqrt(sum / double(std::max<size_t>(end - begin, 1)));
}

// Gradient steps on the squared error; a weight's step is its mean residual over the training
// samples that use it, shrunk towards zero for weights seen seldom, and divided by the features
// of a sample (they all move at once). The last tenth of the samples is kept for validation.
std::vector<double> Fit(const std::vector<TSample>& samples, int epochs) {
  const std::vector<int> features = FeaturesOf(samples);
  const size_t train = samples.size() - samples.size() / 10;
  std::vector<double> weights(WeightCount, 0.0), gradient(WeightCount), count(WeightCount, 0.0);
  for (size_t i = 0; i < train * FeaturesPerSample; ++i) count[size_t(features[i])] += 1;
  constexpr double Shrink = 20, Rate = 1.0 / FeaturesPerSample;
  for (int epoch = 1; epoch <= epochs; ++epoch) {
    std::fill(gradient.begin(), gradient.end(), 0.0);
    for (size_t i = 0; i < train; ++i) {
      const int* f = &features[i * FeaturesPerSample];
      const double residual = samples[i].Score - Predict(weights, f);
      for (int k = 0; k < FeaturesPerSample; ++k) gradient[size_t(f[k])] += residual;
    }
    for (size_t w = 0; w < weights.size(); ++w)
      weights[w] += Rate * (gradient[w] - 0.002 * count[w] * weights[w]) / (count[w] + Shrink);
    if (epoch % 25 == 0 || epoch == epochs)
      std::fprintf(stderr, "epoch %d: error %.3f discs (training), %.3f (validation)\n", epoch,
                   Error(weights, features, samples, 0, train, false),
                   Error(weights, features, samples, train, samples.size(), false));
  }
  std::fprintf(stderr, "as stored: %.3f discs (validation)\n",
               Error(weights, features, samples, train, samples.size(), true));
  return weights;
}

void WriteTable(const std::vector<double>& weights, const std::string& command) {
  std::string packed;
  for (size_t w = 0; w < weights.size(); ++w)
    if (const int index = int(w % PhaseWeights); TiedFeature(index) == index)
      packed += WeightAlphabet[size_t(Stored(weights[w]) - WeightFloor)];
  std::printf(
      "// The pattern evaluation's weights (solve/pattern_layout.h), packed one character a\n"
      "// weight: made by bench/train_eval (the commands in solve/pattern_weights.h), do not\n"
      "// edit. The fit:\n//   %s\n"
      "#include \"solve/pattern_weights.h\"\n\nnamespace wthorize::solve {\n\nnamespace {\n\n"
      "constexpr std::string_view Rows[] = {\n",
      command.c_str());
  for (size_t at = 0; at < packed.size(); at += 100)
    std::printf("    \"%s\",\n", packed.substr(at, 100).c_str());
  std::printf(
      "};\n\n}  // namespace\n\n"
      "const std::span<const std::string_view> PackedWeights{Rows};\n\n"
      "}  // namespace wthorize::solve\n");
}

int Usage() {
  std::fprintf(stderr,
               "usage: train_eval solve --games N --seed S --from A --to B [--threads T]\n"
               "       train_eval fit [--epochs K] POSITIONS...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string command = "train_eval";
  for (int i = 1; i < argc; ++i) command += std::string(" ") + argv[i];
  long games = 0, from = 0, to = 0, threads = 4, epochs = 300;
  unsigned long long seed = 1;
  std::vector<const char*> files;
  for (int i = 2; i < argc; ++i) {
    const auto value = [&](long& out) {
      return i + 1 < argc && (out = std::atol(argv[++i]), true);
    };
    if (std::strcmp(argv[i], "--games") == 0 && value(games)) continue;
    if (std::strcmp(argv[i], "--from") == 0 && value(from)) continue;
    if (std::strcmp(argv[i], "--to") == 0 && value(to)) continue;
    if (std::strcmp(argv[i], "--threads") == 0 && value(threads)) continue;
    if (std::strcmp(argv[i], "--epochs") == 0 && value(epochs)) continue;
    if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
      seed = std::strtoull(argv[++i], nullptr, 10);
      continue;
    }
    if (argv[i][0] == '-') return Usage();
    files.push_back(argv[i]);
  }
  if (std::strcmp(argv[1], "solve") == 0) {
    if (games < 1 || from < 1 || to < from || to > 59 || threads < 1) return Usage();
    return Solve(uint64_t(games), seed, int(from), int(to), unsigned(threads));
  }
  if (std::strcmp(argv[1], "fit") != 0 || files.empty()) return Usage();
  std::vector<TSample> samples;
  for (const char* file : files) {
    const std::vector<TSample> more = Load(file);
    samples.insert(samples.end(), more.begin(), more.end());
  }
  // Interleaved, so that the validation tenth holds every file's positions.
  std::vector<TSample> mixed(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) mixed[(i * 7919) % samples.size()] = samples[i];
  std::fprintf(stderr, "%zu positions\n", mixed.size());
  PrepareEvaluation();
  WriteTable(Fit(samples.size() % 7919 ? mixed : samples, int(epochs)), command);
  return 0;
}
