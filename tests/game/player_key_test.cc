#include "game/player_key.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "io/ascii.h"

namespace {

using namespace wthorize;

uint64_t PlainFold(uint64_t word) {
  char bytes[8];
  std::memcpy(bytes, &word, 8);
  for (char& c : bytes) c = ToUpperAscii(c);
  std::memcpy(&word, bytes, 8);
  return word;
}

// Every byte value in every place of the word, beside random neighbours: the neighbours' bits
// must not leak into a byte's test (a carry or borrow across bytes would).
TEST(PlayerKey, FoldedWordFoldsAsEachByteAlone) {
  std::mt19937_64 random(11);
  for (int place = 0; place < 8; ++place) {
    for (int value = 0; value < 256; ++value) {
      for (int round = 0; round < 8; ++round) {
        uint64_t word = round == 0 ? 0 : round == 1 ? ~uint64_t{0} : random();
        word &= ~(uint64_t{0xFF} << (8 * place));
        word |= uint64_t(value) << (8 * place);
        ASSERT_EQ(FoldedWord(word), PlainFold(word)) << place << " " << value << " " << word;
      }
    }
  }
}

// The key of a name: its Head is its first eight bytes folded, and names that are the same
// player (equal but for the case of A-Z) have one key, at every length; a byte changed in any
// other way changes it.
TEST(PlayerKey, OneKeyForNamesEqualButForTheCaseOfLetters) {
  std::mt19937 random(12);
  for (size_t length = 0; length <= 40; ++length) {
    for (int round = 0; round < 50; ++round) {
      std::string name(length, ' ');
      for (char& c : name) c = static_cast<char>(random() % 256);
      std::string folded = name, flipped = name;
      for (char& c : folded) c = ToUpperAscii(c);
      for (char& c : flipped)
        if (random() % 2) c = ToUpperAscii(c) == c ? ToLowerAscii(c) : ToUpperAscii(c);
      const TPlayerKey key = PlayerKeyOf(name);
      uint64_t head = 0;
      std::memcpy(&head, folded.data(), std::min<size_t>(length, 8));
      ASSERT_EQ(key.Head, head) << length;
      ASSERT_EQ(PlayerKeyOf(flipped), key) << length;
      ASSERT_EQ(PlayerKeyOf(folded), key) << length;
      if (length == 0) continue;
      std::string other = name;
      const size_t at = random() % length;
      // Another byte that is not the same letter in the other case.
      other[at] = static_cast<char>(ToUpperAscii(other[at]) == 'Q' ? '#' : 'q');
      if (ToUpperAscii(other[at]) == ToUpperAscii(name[at])) continue;
      ASSERT_NE(PlayerKeyOf(other), key) << length << " at " << at;
      ASSERT_NE(PlayerKeyOf(name + '\0'), key) << length;  // the length counts
    }
  }
}

}  // namespace
