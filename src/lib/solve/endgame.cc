#include "solve/endgame.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "solve/bitboard.h"
#include "solve/pattern_weights.h"
#include "solve/search.h"
#include "solve/transposition_table.h"

namespace wthorize {

using namespace solve;

namespace {

// The AVX2 build where the processor runs it (checked once). Every processor with AVX2 and BMI2
// also has LZCNT, which the compilers cannot be asked about by name.
TRootResult Search(const TTranspositionTable& table, uint64_t own, uint64_t other,
                   const std::atomic<bool>* stop) {
#ifdef WTHORIZE_SOLVE_AVX2
  static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
  if (avx2) return SearchRootAvx2(table, own, other, stop);
#endif
  return SearchRoot(table, own, other, stop);
}

}  // namespace

TEndgameSolver::TEndgameSolver(size_t tableBytes)
    : Table(std::make_unique<TTranspositionTable>(tableBytes)) {}
TEndgameSolver::~TEndgameSolver() = default;
TEndgameSolver::TEndgameSolver(TEndgameSolver&&) noexcept = default;
TEndgameSolver& TEndgameSolver::operator=(TEndgameSolver&&) noexcept = default;

TSolution TEndgameSolver::Solve(const TPosition& position) {
  const uint64_t own = position.Mover, other = position.Opponent;
  if (Stop && Stop->load(std::memory_order_relaxed)) throw TSolveStopped();
  // A stopped search leaves entries of its generation behind; the next solve starts another.
  Table->NextGeneration();
  const TRootResult result = Search(*Table, own, other, Stop);
  TSolution solution;
  solution.Score = result.Score;
  solution.Nodes = result.Nodes;
  if (result.BestBit < 64)
    solution.Best = SquareOfBit(result.BestBit);
  else if (LegalMoves(other, own) != 0)
    solution.Best = PassSquare;
  else
    solution.Best = TSquare{0};
  return solution;
}

TTranspositionTable::TTranspositionTable(size_t bytes) {
  PrepareEvaluation();  // every search has a table: its evaluation is ready before it starts
  const size_t buckets = std::bit_floor(std::max<size_t>(bytes / (2 * sizeof(TTableEntry)), 1));
  const size_t size = 2 * buckets * sizeof(TTableEntry);
  void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  madvise(memory, size, MADV_HUGEPAGE);  // a request only: without huge pages all the same
#endif
  Entries_ = std::unique_ptr<TTableEntry[], TUnmap>(static_cast<TTableEntry*>(memory), {size});
  Mask_ = buckets - 1;
}

void TTranspositionTable::TUnmap::operator()(TTableEntry* entries) const {
  munmap(entries, Bytes);
}

void TTranspositionTable::NextGeneration() {
  // After 65535 solves the numbers start again, from a cleared table: an entry of 65536 solves
  // ago must not pass for one of this solve.
  if (++Generation_ == 0) {
    std::memset(static_cast<void*>(Entries_.get()), 0, 2 * (Mask_ + 1) * sizeof(TTableEntry));
    Generation_ = 1;
  }
}

uint8_t BlackScoreOf(int score, TSide mover) {
  const int difference = mover == TSide::Black ? score : -score;
  return static_cast<uint8_t>((64 + difference) / 2);
}

}  // namespace wthorize
