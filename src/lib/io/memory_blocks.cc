/*
 * Cuts a view into successive blocks without copying.
 */
#include "io/memory_blocks.h"

#include <algorithm>
#include <utility>

namespace wthorize {

TMemoryBlocks::TMemoryBlocks(std::string_view bytes, std::vector<size_t> cuts)
    : Rest(bytes), Cuts(std::move(cuts)) {}

std::string_view TMemoryBlocks::Next() {
  size_t size = Rest.size();
  if (!Cuts.empty()) {
    // Cuts {3, 0} over six bytes give 3, 1, 1, 1: an empty block would mean the end.
    size = std::max<size_t>(1, Cuts[std::min(CutIndex, Cuts.size() - 1)]);
    ++CutIndex;
  }
  const std::string_view block = Rest.substr(0, size);
  Rest.remove_prefix(block.size());
  return block;
}

}  // namespace wthorize
