#include "io/memory_blocks.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "io/input_stream.h"

namespace {

using namespace wthorize;

std::vector<std::string> BlocksOf(TMemoryBlocks blocks) {
  std::vector<std::string> out;
  for (std::string_view block; !(block = blocks.Next()).empty();) out.emplace_back(block);
  return out;
}

// The cuts tests and fuzzing choose: each size in turn, the last repeated, 0 as 1, the last
// block what is left.
TEST(MemoryBlocks, CutsInTurnTheLastRepeatedAndZeroAsOne) {
  struct TCase {
    std::vector<size_t> Cuts;
    std::vector<std::string> Blocks;
  };
  const std::vector<TCase> cases = {
      {{}, {"abcdefg"}},
      {{3}, {"abc", "def", "g"}},
      {{2, 0, 1, 3}, {"ab", "c", "d", "efg"}},
      {{0}, {"a", "b", "c", "d", "e", "f", "g"}},
      {{100}, {"abcdefg"}},
  };
  for (const TCase& c : cases) EXPECT_EQ(BlocksOf(TMemoryBlocks("abcdefg", c.Cuts)), c.Blocks);
  EXPECT_TRUE(BlocksOf(TMemoryBlocks("", {})).empty());
}

// A memory stream reads through the same API as a file, block and byte reading mixed.
TEST(MemoryBlocks, AMemoryStreamHandsOutItsBlocksThroughTheStreamApi) {
  TInputStream stream = MemoryInputStream("abcdefg", {3});
  char buffer[2];
  ASSERT_EQ(ReadNextBytes(stream, buffer, 2, "test"), 2u);
  EXPECT_EQ(std::string_view(buffer, 2), "ab");
  EXPECT_EQ(ReadNextBlock(stream, "test"), "c");  // the rest of the block bytes were taken from
  EXPECT_EQ(ReadNextBlock(stream, "test"), "def");
  EXPECT_EQ(ReadNextBytes(stream, buffer, 2, "test"), 1u);
  EXPECT_EQ(buffer[0], 'g');
  EXPECT_EQ(ReadNextBytes(stream, buffer, 2, "test"), 0u);
  EXPECT_NO_THROW(CloseInputStream(stream, "test"));
}

}  // namespace
