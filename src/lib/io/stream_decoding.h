// Decoding a compressed file plainly, on the calling thread: the reference that every parallel
// decoder of io/decoding_ahead.h falls back to or is compared with.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "io/decompress.h"
#include "io/files.h"

namespace wthorize {

struct TStreamDecoding {
  TInputFile* File = nullptr;  // borrowed, and read on from where it stands
  TDecompressor Decoder;
  std::string ReadWhere;  // the place of the reading, as ReadBlock takes it
  std::string Where;      // where a damaged stream is reported: "... while reading "name""
  std::unique_ptr<char[]> Raw;
  size_t RawCapacity = 0;
  std::string_view RawRest;  // the raw bytes read and not yet decoded
  bool MoreDecoded = false;  // the last call filled the buffer: the decoder may hold more
  bool Ended = false;
  // Raw bytes read are added here, but only beyond `Uncounted` bytes (a file read again after
  // the parallel decoder gave up counts once).
  std::atomic<uint64_t>* BytesRead = nullptr;
  uint64_t Uncounted = 0;
};

// Decodes `file`, which must outlive the decoding, read in raw blocks of `rawBlock` bytes;
// `where` is the place of the reading (as ReadBlock takes it), `threads` and `threadMemory` as
// for StartDecompressor.
TStreamDecoding StartStreamDecoding(TInputFile& file, TCompression kind, std::string_view where,
                                    size_t rawBlock, unsigned threads = 1,
                                    uint64_t threadMemory = 0);

// Decodes `capacity` bytes into `out`, fewer only at the end of the file (where the last stream
// must have ended cleanly): the number written, 0 when nothing is left. A block is full but the
// last, so that the bytes handed out before a failure depend only on the block size. Throws RunFailure for a read failure
// or damage, as ReadBlock and the decoder report them.
size_t DecodeStreamBlock(TStreamDecoding& decoding, char* out, size_t capacity);

}  // namespace wthorize
