// Decoding a compressed input ahead of its reader, on threads of its own.
//
//   gzip   one thread decodes the file ahead of the reader; a file opened while an earlier
//          input is still read is scanned for checkpoints instead, and decoded from them by
//          several threads in its turn (io/gzip_parallel.h)
//   xz     one thread drives liblzma's threaded decoder, several blocks at once where the
//          blocks record their sizes (as `xz -T` writes them)
//   bzip2  one thread cuts the file into its blocks (io/bzip2_blocks.h), workers decode them
//          at once, and the reader takes them in order
//
// Whatever the threads do, the reader sees the bytes and the failures of the plain decoding on
// its own thread (io/stream_decoding.h): the same bytes in the same order (only the sizes of
// the blocks differ), and a read failure or a damaged stream thrown as that decoding throws it,
// at the block where it arises, after every byte before it and none after. A bzip2 file whose
// structure the block cutting cannot vouch for is read again plainly from the start, at the
// point the reader has reached, so damage is reported in the plain decoder's words; so is an xz
// file whose threaded decoding fails, since liblzma's threads can stop short of one thread.
//
// Memory is bounded per file (DecodingAheadMemory): decoded blocks ahead of the reader and the
// raw bytes being cut or decoded; never the whole file.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "io/decompress.h"
#include "io/files.h"

namespace wthorize {

// The gzip and xz threads keep this many decoded blocks of this size ready for the reader.
inline constexpr size_t DecodedBlockSize = size_t{1} << 20;
inline constexpr size_t DecodedBlocksAhead = 4;
// What liblzma's threads may hold of an xz file; blocks larger than fits are decoded on one.
inline constexpr uint64_t XzThreadMemory = uint64_t{32} << 20;
// What the workers of a bzip2 file may hold: their decoders (3.6 MB each at bzip2 -9) and the
// blocks cut or decoded ahead; it sets how many workers decode at once.
inline constexpr uint64_t Bzip2WorkMemory = uint64_t{32} << 20;

// A file being decoded ahead; it owns the file. Not movable: its threads point into it.
class TDecodedSource {
 public:
  virtual ~TDecodedSource() = default;  // stops and joins the threads, closes the file
  // The next decoded block, valid until the next call; empty at the end of the file.
  virtual std::string_view Next() = 0;
  // Stops and joins the threads, closes the file and reports a failed close.
  virtual void Close(std::string_view where) = 0;
  // The raw bytes of the file read so far (by the decoding threads), for progress; it never
  // goes back. Called by the reader.
  virtual uint64_t RawBytesRead() const { return RawRead.load(std::memory_order_relaxed); }

 protected:
  std::atomic<uint64_t> RawRead{0};
};

// When a decoding starts: in the input's turn (the reader waits for its first block), or while
// an earlier input is still being read, which gives a gzip file time for its checkpoints.
enum class TDecodingTurn : uint8_t { Now, Later };

// The bytes a file of `kind` may take while decoded ahead with `threads`, beside the reader's,
// once its turn has come.
uint64_t DecodingAheadMemory(TCompression kind, unsigned threads,
                             TDecodingTurn turn = TDecodingTurn::Now);
// What a decoding started at TDecodingTurn::Later holds until its turn comes; at most the
// above.
uint64_t DecodingWaitingMemory(TCompression kind, unsigned threads);

// The workers that decode a bzip2 file with `threads`: at most threads - 1 beside the thread that
// cuts it, at least 1, and as many as Bzip2WorkMemory holds.
unsigned Bzip2Workers(unsigned threads);

// Starts decoding `file`, just opened (it is read from its start); `where` is the reading's
// place as ReadBlock takes it. `threads` (at least 2) is what the file may keep busy. Decodes
// on the reader's thread when no thread can be started.
std::unique_ptr<TDecodedSource> StartDecodingAhead(TInputFile file, TCompression kind,
                                                   std::string_view where, unsigned threads,
                                                   TDecodingTurn turn = TDecodingTurn::Now);

}  // namespace wthorize
