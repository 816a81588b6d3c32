// Bytes in memory handed out block by block, in blocks of chosen sizes: tests and fuzzing read
// them through the same input stream as files, with block edges wherever they choose.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace wthorize {

class TMemoryBlocks {
 public:
  // Over `bytes`, which must outlive it; blocks of the sizes in `cuts` in turn (the last
  // repeated; 0 counts as 1), or one block when `cuts` is empty.
  TMemoryBlocks(std::string_view bytes, std::vector<size_t> cuts);

  // The next block; empty once every byte is handed out.
  std::string_view Next();

 private:
  std::string_view Rest;  // the bytes still to be handed out
  std::vector<size_t> Cuts;
  size_t CutIndex = 0;  // the cut of the next block (the last one once past it)
};

}  // namespace wthorize
