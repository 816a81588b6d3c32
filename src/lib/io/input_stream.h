// The bytes of one input, block by block: a file read in 1 MiB blocks (decoded on the way when
// it is a compressed archive), or bytes in memory cut into blocks of chosen sizes (tests and
// fuzzing go through the same reading as files do).
//
// A file is read up to the size it had when it was opened, never beyond: a file that grows while
// the run reads it (a writer appending to it) is read as it was, and the run ends. A file that
// reports no size (those of /proc) is read as empty.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/decoding_ahead.h"
#include "io/decompress.h"
#include "io/files.h"

namespace wthorize {

inline constexpr size_t InputBlockSize = size_t{1} << 20;

class TInputStream;
class TByteSource;

// What the stream's owner sets before the first read.
struct TSourceSettings {
  std::atomic<uint64_t>* BytesRead = nullptr;  // raw bytes read are added here, when set
  TDecodingTurn DecodeTurn = TDecodingTurn::Now;
};

// Opens the file `name` for reading (a regular file only; see OpenInputFile); with a compression
// other than None its bytes are decoded as they are read: on the reading thread, or with
// `decodeThreads` above 1 ahead of it on threads of its own, with the same bytes and failures.
TInputStream OpenInputStream(std::string_view name, std::string_view where,
                             TCompression compression = TCompression::None,
                             unsigned decodeThreads = 1);

// A stream over a file already open, read as it is (a socket or a pipe, in tests).
TInputStream FileInputStream(TInputFile file);

// A stream over `bytes`, which must outlive it; blocks of the sizes in `cuts` in turn (the last
// repeated; 0 counts as 1), or one block when `cuts` is empty. Never fails.
TInputStream MemoryInputStream(std::string_view bytes, std::vector<size_t> cuts = {});

// Starts the decoding threads of a stream opened with decodeThreads above 1, so that the file is
// decoded before its first read; does nothing for another stream.
void StartDecodingInput(TInputStream& stream, std::string_view where);

// The next block, valid until the next call; empty at the end of the input. Throws RunFailure
// when the file cannot be read, or its compressed stream is damaged or cut short.
std::string_view ReadNextBlock(TInputStream& stream, std::string_view where);

// Reads the next bytes of the input into `buffer`, at most `size` (at least 1), and returns how
// many; 0 at the end of the input. A plain file is read straight into `buffer`, with no copy
// beside the kernel's; the others (in memory, or decoded) copy from their next block, which
// ReadNextBlock then goes on after. Throws as ReadNextBlock.
size_t ReadNextBytes(TInputStream& stream, char* buffer, size_t size, std::string_view where);

// Closes the file and reports a failed close.
void CloseInputStream(TInputStream& stream, std::string_view where);

// One input's bytes, from one of its sources (io/byte_sources.h: a file read in blocks, a
// compressed file decoded here or on threads of its own, bytes in memory). Made by the functions
// above and read only through them, so that every source hands out its blocks and failures alike.
class TInputStream {
 public:
  TInputStream();  // an input with nothing in it, until one is moved in
  TInputStream(TInputStream&&) noexcept;
  TInputStream& operator=(TInputStream&&) noexcept;
  ~TInputStream();  // closes the file, stops the threads decoding it

  // When set, the raw bytes read are added here (from whichever thread reads), for progress.
  void CountBytesReadIn(std::atomic<uint64_t>* counter) { Settings.BytesRead = counter; }
  // Opened while an earlier input is still read: a gzip file then gets ready to be decoded by
  // several threads in its turn (io/decoding_ahead.h). Set before the first read.
  void SetDecodeTurn(TDecodingTurn turn) { Settings.DecodeTurn = turn; }

 private:
  friend TInputStream OpenInputStream(std::string_view, std::string_view, TCompression,
                                      unsigned);
  friend TInputStream FileInputStream(TInputFile);
  friend TInputStream MemoryInputStream(std::string_view, std::vector<size_t>);
  friend void StartDecodingInput(TInputStream&, std::string_view);
  friend std::string_view ReadNextBlock(TInputStream&, std::string_view);
  friend size_t ReadNextBytes(TInputStream&, char*, size_t, std::string_view);
  friend void CloseInputStream(TInputStream&, std::string_view);

  explicit TInputStream(std::unique_ptr<TByteSource> source);

  std::unique_ptr<TByteSource> Source;  // none: the input is empty
  TSourceSettings Settings;
  // What ReadNextBytes has not yet handed out of the block it took last.
  std::string_view Pending;
};

}  // namespace wthorize
