// Merging solve caches: the union of their positions in one cache. Each input is checked as
// every cache is on open; a position that two of them score differently is a failure, since one
// of the two must be wrong. Merging is idempotent: a position already present with the same
// score changes nothing, so merging the same part twice, or a cache into itself, is harmless.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wthorize {

struct TMergeCount {
  std::string Path;
  uint64_t Rows = 0;  // positions the input holds
  uint64_t New = 0;   // of them, positions the output did not hold yet
};

// Merges every cache of `inputs` into `output` (created when missing), in the order given;
// `report` (may be empty) is called after each input. Throws RunFailure.
void MergeSolveCaches(const std::string& output, const std::vector<std::string>& inputs,
                      const std::function<void(const TMergeCount&)>& report);

}  // namespace wthorize
