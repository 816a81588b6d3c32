// The game texts a run has exported, for --unique: a game whose text is byte for byte one met
// before is passed over.
//
// Only a 64-bit hash of each text is held, in a flat open-addressing table of at most 3/4 load:
// 8 bytes a slot, so 10 million games take 128 MiB (192 MiB for the moment the table doubles).
// Two different texts are taken for one with the odds of a 64-bit collision: for n texts about
// n * n / 2^65, 1 in 370,000 for 10 million games.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace wthorize {

// The hash of a game text: 8 bytes a step, every step a bijection of the state, so that two
// texts of one length that differ in a single 8-byte word never collide.
uint64_t GameTextHash(std::string_view text);

class TGameTextSet {
 public:
  // True when no text with the hash of `text` was inserted before; it is then held.
  bool Insert(std::string_view text);
  size_t Size() const { return Count; }

 private:
  void Grow();
  std::vector<uint64_t> Slots;  // 0 marks a free slot; a hash of 0 is held as 1
  size_t Count = 0;
};

}  // namespace wthorize
