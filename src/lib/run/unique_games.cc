/*
 * Folds a text into a 64-bit hash, eight bytes at a time, and keeps the hashes in a power-of-two
 * table searched by linear probing. An insert makes room first, then probes; growing places the
 * stored hashes anew, so no text is needed again.
 */
#include "run/unique_games.h"

#include <cstring>

namespace wthorize {

namespace {

constexpr uint64_t Multiplier1 = 0x9E3779B97F4A7C15ull;
constexpr uint64_t Multiplier2 = 0xC2B2AE3D27D4EB4Full;

constexpr uint64_t RotateLeft(uint64_t x, int bits) { return x << bits | x >> (64 - bits); }

// The last avalanche of MurmurHash3: every input bit reaches every output bit.
constexpr uint64_t Finish(uint64_t x) {
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53ull;
  x ^= x >> 33;
  return x;
}

constexpr uint64_t Step(uint64_t hash, uint64_t word) {
  return RotateLeft(hash ^ (word * Multiplier2), 31) * Multiplier1;
}

size_t SlotOf(uint64_t hash, size_t mask) {
  // The low bits went through the last multiplications least; the high ones pick the slot.
  return static_cast<size_t>(hash >> 20 ^ hash) & mask;
}

}  // namespace

uint64_t GameTextHash(std::string_view text) {
  // The length goes into the seed because the tail is padded with zeros: a text and the same text
  // with a zero byte added would otherwise often hash alike.
  uint64_t hash = Finish(text.size() * Multiplier1 + 1);
  size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    hash = Step(hash, word);
  }
  if (at < text.size()) {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + at, text.size() - at);
    hash = Step(hash, word);
  }
  return Finish(hash);
}

bool TGameTextSet::Insert(std::string_view text) {
  uint64_t hash = GameTextHash(text);
  if (hash == 0) hash = 1;
  // An empty table gets its first 1024 slots here, before the mask is taken. With 768 held there,
  // the next call doubles it (769 * 4 > 3072), so a free slot remains to end the probe.
  if ((Count + 1) * 4 > Slots.size() * 3) Grow();
  const size_t mask = Slots.size() - 1;
  for (size_t slot = SlotOf(hash, mask);; slot = (slot + 1) & mask) {
    if (Slots[slot] == hash) return false;
    if (Slots[slot] == 0) {
      Slots[slot] = hash;
      ++Count;
      return true;
    }
  }
}

void TGameTextSet::Grow() {
  std::vector<uint64_t> old(Slots.empty() ? 1024 : Slots.size() * 2, 0);
  old.swap(Slots);
  const size_t mask = Slots.size() - 1;
  // The held hashes are distinct, so only a free slot is looked for, and Count stays as it is.
  for (const uint64_t hash : old) {
    if (hash == 0) continue;
    size_t slot = SlotOf(hash, mask);
    while (Slots[slot] != 0) slot = (slot + 1) & mask;
    Slots[slot] = hash;
  }
}

}  // namespace wthorize
