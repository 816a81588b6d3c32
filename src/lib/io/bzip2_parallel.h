// A bzip2 file decoded block by block on several threads (the bzip2 part of
// io/decoding_ahead.h, whose guarantees it keeps).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

#include "io/decoding_ahead.h"
#include "io/files.h"

namespace wthorize {

// What one worker's decoder takes (bzip2 -9: 4 bytes a byte of a block of 900 kB), and one
// block cut or decoded ahead (its raw bytes, at most 1% more than the block, or its decoded
// bytes, up to the buffer of 1.25 times the block: a block that decodes to more is decoded
// again by the reader itself, 1 MiB at a time).
inline constexpr uint64_t Bzip2DecoderMemory = 3700000;
inline constexpr uint64_t Bzip2SlotMemory = 1125000 + 4096;

// The bytes `workers` take at most, with the blocks ahead of them and the raw bytes being cut.
uint64_t Bzip2ParallelMemory(unsigned workers);

std::unique_ptr<TDecodedSource> StartBzip2Parallel(TInputFile file, std::string_view where,
                                                   unsigned workers);

}  // namespace wthorize
