// The solver's transposition table: bounds of exact scores, kept per position.
//
// An entry holds the whole position (both bitboards), so a probe never mistakes one position
// for another, and bounds of the exact final score. Each solve sees only what it stored itself:
// its result, nodes and best move never depend on the solves before it (so they are the same
// whichever thread of a pool gets the position). Buckets of two entries; a new position
// replaces one left by an earlier solve, else the one of the two that took the least work (the
// fewest empty squares).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace wthorize::solve {

struct TTableEntry {
  uint64_t Mover = 0;
  uint64_t Opponent = 0;
  int8_t Lower = -64;       // the score is at least this
  int8_t Upper = 64;        // and at most this
  uint8_t Move = 64;        // the bit of the best move found, 64 for none
  uint8_t Empties = 0;
  uint16_t Generation = 0;  // the solve that stored it; 0 for an unused entry
};

// The table's memory and the number of the current solve.
class TTranspositionTable {
 public:
  // At least one bucket; the bucket count a power of two that fits in `bytes`. Throws
  // std::bad_alloc when the memory is not there.
  explicit TTranspositionTable(size_t bytes);

  // A new solve begins: what earlier ones stored is no longer seen and gives way first.
  void NextGeneration();

  TTableEntry* Entries() const { return Entries_.get(); }
  uint64_t Mask() const { return Mask_; }  // buckets - 1
  uint16_t Generation() const { return Generation_; }

 private:
  struct TUnmap {
    size_t Bytes;
    void operator()(TTableEntry* entries) const;
  };
  // Zeroed memory, all entries unused: the pages are mapped when first touched, as huge pages
  // where the system gives them (a probe then rarely misses the address cache).
  std::unique_ptr<TTableEntry[], TUnmap> Entries_;
  uint64_t Mask_;
  uint16_t Generation_ = 0;
};

// The probes and stores of one solve: hot code, compiled into each build of the search for its
// own processor (see bitboard.h).
namespace {

struct TTableAccess {
  TTableEntry* Entries;
  uint64_t Mask;
  uint16_t Generation;

  explicit TTableAccess(const TTranspositionTable& table)
      : Entries(table.Entries()), Mask(table.Mask()), Generation(table.Generation()) {}

  size_t Index(uint64_t mover, uint64_t opponent) const {
    uint64_t h = mover * 0x9E3779B97F4A7C15u ^ (opponent + 0x632BE59BD9B4E019u) * 0xC2B2AE3D27D4EB4Fu;
    h ^= h >> 31;
    return static_cast<size_t>(h & Mask);
  }

  // The entry of the position stored by this solve, or nullptr.
  const TTableEntry* Find(uint64_t mover, uint64_t opponent) const {
    const TTableEntry* bucket = &Entries[2 * Index(mover, opponent)];
    for (int i = 0; i < 2; ++i)
      if (bucket[i].Mover == mover && bucket[i].Opponent == opponent &&
          bucket[i].Generation == Generation)
        return &bucket[i];
    return nullptr;
  }

  // Records that the score of the position lies in lower..upper (narrowing what is known).
  void Store(uint64_t mover, uint64_t opponent, int empties, int lower, int upper,
             unsigned move) const {
    TTableEntry* bucket = &Entries[2 * Index(mover, opponent)];
    TTableEntry* entry = nullptr;
    for (int i = 0; i < 2; ++i)
      if (bucket[i].Mover == mover && bucket[i].Opponent == opponent &&
          bucket[i].Generation == Generation)
        entry = &bucket[i];
    if (entry) {
      // Both the old and the new bounds hold; keep the tighter of each.
      if (lower > entry->Lower) entry->Lower = static_cast<int8_t>(lower);
      if (upper < entry->Upper) entry->Upper = static_cast<int8_t>(upper);
    } else {
      const bool oldFirst = bucket[0].Generation != Generation,
                 oldSecond = bucket[1].Generation != Generation;
      // What an earlier solve left is as good as nothing, whatever it held.
      if (oldFirst || oldSecond)
        entry = oldFirst ? &bucket[0] : &bucket[1];
      else
        entry = bucket[0].Empties <= bucket[1].Empties ? &bucket[0] : &bucket[1];
      *entry = {mover, opponent, static_cast<int8_t>(lower), static_cast<int8_t>(upper), 64,
                static_cast<uint8_t>(empties), Generation};
    }
    if (move < 64) entry->Move = static_cast<uint8_t>(move);
  }
};

}  // namespace

}  // namespace wthorize::solve
