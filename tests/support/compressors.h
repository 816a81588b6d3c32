// Compressed fixtures, made by the same libraries the converter decodes with: each call packs
// all of `data` as one stream. A library that refuses throws std::runtime_error, so that a test
// (or benchmark) never goes on with a fixture that is not what it asked for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wthorize {

// A gzip member at zlib level `level` (1 to 9).
std::string Gzip(std::string_view data, int level);

// A bzip2 stream whose blocks hold 100 kB times `level` (1 to 9) of `data`.
std::string Bzip2(std::string_view data, int level);

// An xz stream at preset `preset` (0 to 9), in one block.
std::string Xz(std::string_view data, uint32_t preset);

// An xz stream at preset 1 in blocks of `blockSize` that record their sizes, as `xz -T` writes
// them.
std::string XzInBlocks(std::string_view data, uint64_t blockSize);

}  // namespace wthorize
