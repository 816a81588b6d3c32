// The key a solved position is kept under, and the shard it belongs to.
//
// The eight symmetries of the board keep a position's score, so a position is kept under the
// least of its eight images (compared as the mover's word, then the opponent's): a game and its
// mirror image share one solve. The shard of a position is a fixed hash of that key, the same in
// every run and on every machine, so shards split the positions of any archive the same way.
#pragma once

#include <cstdint>

#include "solve/endgame.h"
#include "solve_cache/solve_cache.h"

namespace wthorize {

// `bits` under one of the eight symmetries, 0..7: bit 0 mirrors the columns (a <-> h), bit 1 the
// rows (1 <-> 8), bit 2 then transposes (a1-h8 diagonal).
uint64_t SymmetricBits(uint64_t bits, unsigned symmetry);

// The least of the eight images of `position`.
TCacheKey CanonicalKey(const TPosition& position);

// The shard, 0..shards - 1, of a canonical key.
uint32_t ShardOf(const TCacheKey& key, uint32_t shards);

}  // namespace wthorize
