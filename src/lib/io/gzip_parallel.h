// A gzip file decoded on several threads from checkpoints (io/gzip_checkpoints.h), for an input
// opened while an earlier one is still being read.
//
// Until its turn comes (the reader's first call), one thread scans the file, recording
// checkpoints and checking each member's CRC and size; nothing of the output is kept. From its
// turn on, workers decode the parts between checkpoints at once, each into pieces, and the
// reader takes the pieces in order, cut into the blocks of the plain decoding: 1 MiB, all full
// but the last. While the scan is still going, the parts behind it are decoded already.
//
// The reader is handed the bytes of the plain decoding (io/stream_decoding.h) and nothing else:
// - each part's CRC is computed as it is decoded and combined per member (crc32_combine) with
//   the CRC the scan found in the member's trailer, and its size compared;
// - a block is handed out only once the scan has decoded a byte past it (or the whole file)
//   without fault: the plain decoding, which stops after the symbol giving that byte, also
//   hands it out;
// - anything else (damage, a cut end, trailing bytes, a part that does not decode as recorded,
//   too many checkpoints, no thread to be had) sends the plain decoding back over the file from
//   its start, on a thread of its own, past the blocks already handed out: its bytes, message
//   and place of failure are those the reader meets, as with one job.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "io/decoding_ahead.h"
#include "io/files.h"

namespace wthorize {

struct TGzipParallelShape {
  uint64_t Spacing = 0;  // decoded bytes between checkpoints; 0: from the file's size
  size_t Piece = size_t{256} << 10;
  // Held at once by all parts (the reader's part may have 4 more): the parts after the reader's
  // are decoded at once only as far as these hold them, so they set how many workers keep busy.
  size_t Pieces = 64;
  size_t Windows = 96;
  size_t Checkpoints = 4096;
  bool TurnAwaitsScan = false;  // tests: the turn waits for the scan to end
};

// The most the decoding of one file holds, with `workers`.
uint64_t GzipParallelMemory(unsigned workers, const TGzipParallelShape& shape = {});
// What it holds before its turn: the scan and the checkpoints' windows.
uint64_t GzipScanMemory(const TGzipParallelShape& shape = {});

// The workers that decode a gzip file with `threads`: threads - 1, at most 6.
unsigned GzipWorkers(unsigned threads);

// Starts scanning `file`, just opened; `workers` (at least 1) decode it in its turn.
std::unique_ptr<TDecodedSource> StartGzipParallel(TInputFile file, std::string_view where,
                                                  unsigned workers,
                                                  const TGzipParallelShape& shape = {});

}  // namespace wthorize
