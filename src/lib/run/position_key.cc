#include "run/position_key.h"

namespace wthorize {

namespace {

uint64_t MirrorColumns(uint64_t x) {
  x = ((x >> 1) & 0x5555555555555555u) | ((x & 0x5555555555555555u) << 1);
  x = ((x >> 2) & 0x3333333333333333u) | ((x & 0x3333333333333333u) << 2);
  return ((x >> 4) & 0x0F0F0F0F0F0F0F0Fu) | ((x & 0x0F0F0F0F0F0F0F0Fu) << 4);
}

// Square (row, column) to (column, row): three swaps of ever smaller blocks across the diagonal.
uint64_t Transpose(uint64_t x) {
  uint64_t t = 0x0F0F0F0F00000000u & (x ^ (x << 28));
  x ^= t ^ (t >> 28);
  t = 0x3333000033330000u & (x ^ (x << 14));
  x ^= t ^ (t >> 14);
  t = 0x5500550055005500u & (x ^ (x << 7));
  return x ^ t ^ (t >> 7);
}

}  // namespace

uint64_t SymmetricBits(uint64_t bits, unsigned symmetry) {
  if (symmetry & 1) bits = MirrorColumns(bits);
  if (symmetry & 2) bits = __builtin_bswap64(bits);
  if (symmetry & 4) bits = Transpose(bits);
  return bits;
}

TCacheKey CanonicalKey(const TPosition& position) {
  TCacheKey least{position.Mover, position.Opponent};
  for (unsigned symmetry = 1; symmetry < 8; ++symmetry) {
    const TCacheKey image{SymmetricBits(position.Mover, symmetry),
                          SymmetricBits(position.Opponent, symmetry)};
    if (image.Mover < least.Mover || (image.Mover == least.Mover && image.Opponent < least.Opponent))
      least = image;
  }
  return least;
}

uint32_t ShardOf(const TCacheKey& key, uint32_t shards) {
  // The finaliser of splitmix64 over both words: every bit of the key moves the shard.
  uint64_t z = key.Mover * 0x9E3779B97F4A7C15u ^ key.Opponent;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  z ^= z >> 31;
  return static_cast<uint32_t>(z % shards);
}

}  // namespace wthorize
