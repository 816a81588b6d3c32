// Cutting a file into lines when it arrives in blocks of any size, as ScanGgfFile reads it.
//
// Byte 0 seeds the block sizes (1 to 64 bytes, or up to 4 KiB when its top bit is set); the
// rest is the file. The lines handed out, and where reading stops (the first byte 26), must be
// those of the plain line rule in reference.h whatever the blocks, and a whole-file feed must
// give the same lines as well.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ggf/line_reader.h"
#include "reference.h"

namespace {

// The loop of ScanGgfFile over blocks of pseudo-random sizes up to `maxBlock` (0: one block).
std::vector<std::string> ReadInBlocks(std::string_view file, uint32_t seed, size_t maxBlock) {
  std::vector<std::string> lines;
  auto onLine = [&](std::string_view line) { lines.emplace_back(line); };
  TLineReader reader;
  uint32_t state = seed * 2654435761u + 1;
  size_t at = 0;
  while (at < file.size()) {
    state = state * 1664525u + 1013904223u;
    const size_t left = file.size() - at;
    const size_t n = maxBlock == 0 ? left : std::min(left, 1 + (state >> 8) % maxBlock);
    const bool more = FeedLines(reader, file.substr(at, n), onLine);
    at += n;
    if (!more) {
      // Once a byte 26 was met, nothing later reaches a line.
      FUZZ_CHECK(!FeedLines(reader, file.substr(at), onLine));
      FUZZ_CHECK(file.substr(0, at).find('\x1a') != std::string_view::npos);
      break;
    }
  }
  FinishLines(reader, onLine);
  FinishLines(reader, onLine);  // a second end hands out nothing more
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t seed = data[0];
  const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);

  std::vector<std::string> expected;
  for (std::string_view line : ref::Lines(file)) expected.emplace_back(line);

  FUZZ_CHECK(ReadInBlocks(file, seed, seed & 0x80 ? 4096 : 64) == expected);
  FUZZ_CHECK(ReadInBlocks(file, seed, 0) == expected);
  return 0;
}
