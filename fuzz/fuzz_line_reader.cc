// Cutting a file into lines when it arrives in blocks of any size, through the block reading of
// io/input_stream.h in memory and the line reader, as ScanGgfInput reads a file.
//
// Byte 0 seeds the block sizes (up to 64 pseudo-random sizes of 0 to 64 bytes, or to 4 KiB when
// its top bit is set; the last one repeated, 0 read as 1); the rest is the file. The blocks must
// be consecutive pieces of the file of those sizes; the lines handed out, and where reading
// stops (the first byte 26), must be those of the plain line rule in reference.h whatever the
// blocks, and a whole-file feed must give the same lines as well.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ggf/line_reader.h"
#include "io/input_stream.h"
#include "reference.h"

namespace {

using namespace wthorize;

// Block sizes from `seed`, up to `maxBlock` each; none (the file as one block) for maxBlock 0.
std::vector<size_t> BlockSizes(uint32_t seed, size_t maxBlock) {
  std::vector<size_t> sizes;
  if (maxBlock == 0) return sizes;
  uint32_t state = seed * 2654435761u + 1;
  const size_t count = 1 + seed % 64;
  for (size_t i = 0; i < count; ++i) {
    state = state * 1664525u + 1013904223u;
    sizes.push_back((state >> 8) % (maxBlock + 1));
  }
  return sizes;
}

std::vector<std::string> ReadInBlocks(std::string_view file, const std::vector<size_t>& sizes) {
  std::vector<std::string> lines;
  auto onLine = [&](std::string_view line) { lines.emplace_back(line); };
  TLineReader reader;
  TInputStream input = MemoryInputStream(file, sizes);
  size_t at = 0;
  for (size_t k = 0;; ++k) {
    const std::string_view block = ReadNextBlock(input, "fuzz_line_reader");
    const size_t left = file.size() - at;
    const size_t size =
        sizes.empty() ? left
                      : std::min(left, std::max<size_t>(1, sizes[std::min(k, sizes.size() - 1)]));
    FUZZ_CHECK(block.size() == size);
    FUZZ_CHECK(block == file.substr(at, size));
    if (block.empty()) break;
    const bool more = FeedLines(reader, block, onLine);
    at += block.size();
    if (!more) {
      // Once a byte 26 was met, nothing later reaches a line.
      FUZZ_CHECK(!FeedLines(reader, file.substr(at), onLine));
      FUZZ_CHECK(file.substr(0, at).find('\x1a') != std::string_view::npos);
      break;
    }
  }
  FinishLines(reader, onLine);
  FinishLines(reader, onLine);  // a second end hands out nothing more
  CloseInputStream(input, "fuzz_line_reader");
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t seed = data[0];
  const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);

  std::vector<std::string> expected;
  for (std::string_view line : ref::Lines(file)) expected.emplace_back(line);

  FUZZ_CHECK(ReadInBlocks(file, BlockSizes(seed, seed & 0x80 ? 4096 : 64)) == expected);
  FUZZ_CHECK(ReadInBlocks(file, {}) == expected);
  return 0;
}
