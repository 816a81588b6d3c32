// The key a player name is looked up by in the player table, computed where the game is read
// (on the threads that read the games) so that the table's probe has only to compare.
//
// Names are the same player when they are equal ignoring the case of A-Z (io/ascii.h's rule);
// the key is a function of the name with those letters folded to upper case, so equal names
// have equal keys. Head holds the first eight folded bytes, so two names of at most eight
// bytes are the same player exactly when their lengths and Heads are equal: the table compares
// no bytes for them. Nothing here allocates or throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace wthorize {

struct TPlayerKey {
  uint64_t Hash = 0;  // of every folded byte and of the length
  uint64_t Head = 0;  // the first eight folded bytes in memory order, zeros after a shorter name
  friend bool operator==(const TPlayerKey&, const TPlayerKey&) = default;
};

// The bytes of a name that its Head holds whole.
inline constexpr size_t PlayerKeyHeadBytes = 8;

// Eight bytes with each of a-z turned to A-Z, every other byte as it is (the plain form is
// ToUpperAscii on each byte; tests compare the two on every byte value in every place).
constexpr uint64_t FoldedWord(uint64_t word) {
  constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  const uint64_t low7 = word & ~highs;
  // A byte's high bit: its low seven bits are at least 'a', and above 'z'. Neither sum carries
  // into the next byte; a byte of 128 and more is no letter whatever its low bits.
  const uint64_t atLeastA = low7 + (0x80 - 'a') * ones;
  const uint64_t aboveZ = low7 + (0x80 - 'z' - 1) * ones;
  const uint64_t lower = (atLeastA & ~aboveZ) & ~word & highs;
  return word - (lower >> 2);  // 0x80 >> 2 is 0x20, the distance from 'a' to 'A'
}

namespace player_key_detail {

constexpr uint64_t Mixed(uint64_t hash) {  // the finaliser of MurmurHash3
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdull;
  hash ^= hash >> 33;
  hash *= 0xc4ceb9fe1a85ec53ull;
  return hash ^ (hash >> 33);
}

inline uint64_t WordAt(const char* bytes, size_t count) {
  // In memory order, as Head keeps them. An empty name's bytes may be no pointer at all.
  uint64_t word = 0;
  if (count > 0) std::memcpy(&word, bytes, count);
  return word;
}

}  // namespace player_key_detail

inline TPlayerKey PlayerKeyOf(std::string_view name) {
  using namespace player_key_detail;
  const size_t size = name.size();
  TPlayerKey key;
  key.Head = FoldedWord(WordAt(name.data(), size < 8 ? size : 8));
  uint64_t hash = Mixed(key.Head ^ (uint64_t{size} * 0x9e3779b97f4a7c15ull));
  for (size_t at = 8; at < size; at += 8)
    hash = Mixed(hash ^ FoldedWord(WordAt(name.data() + at, size - at < 8 ? size - at : 8)));
  key.Hash = hash;
  return key;
}

}  // namespace wthorize
