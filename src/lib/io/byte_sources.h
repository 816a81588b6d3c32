// The sources of an input's bytes behind TInputStream (io/input_stream.h): a file read in blocks,
// a compressed file decoded on the reading thread, a compressed file decoded on threads of its
// own, and bytes in memory. Each hands out its blocks and failures as the stream's functions
// promise; private to io.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "io/decompress.h"
#include "io/files.h"
#include "io/input_stream.h"

namespace wthorize {

class TByteSource {
 public:
  virtual ~TByteSource() = default;

  // The next block, valid until the next call; empty at the end. Throws RunFailure as
  // ReadNextBlock does.
  virtual std::string_view NextBlock(const TSourceSettings& settings, std::string_view where) = 0;

  // Up to `size` (at least 1) bytes read straight into `buffer`, with no copy beside the
  // kernel's, when the source can (a plain file): the count, 0 at the end; SIZE_MAX when it
  // hands out its bytes only as blocks.
  virtual size_t ReadStraight(const TSourceSettings& settings, char* buffer, size_t size,
                              std::string_view where);

  // Gets ready before the first read (the threads of a file decoded ahead); nothing for most.
  virtual void Start(const TSourceSettings& settings, std::string_view where);

  // Closes the file, if there is one, and reports a failed close.
  virtual void Close(std::string_view where) = 0;
};

// A file read as it is, in blocks of InputBlockSize.
std::unique_ptr<TByteSource> FileSource(TInputFile file);

// A compressed file decoded on the reading thread; `decodeWhere` names it in a failure.
std::unique_ptr<TByteSource> DecodingSource(TInputFile file, TCompression compression,
                                            std::string decodeWhere);

// A compressed file decoded by `threads` threads of its own, started by Start or the first read.
std::unique_ptr<TByteSource> DecodedAheadSource(TInputFile file, TCompression compression,
                                                unsigned threads);

// `bytes` (which must outlive the source) in blocks of the sizes in `cuts` (TMemoryBlocks).
std::unique_ptr<TByteSource> MemorySource(std::string_view bytes, std::vector<size_t> cuts);

}  // namespace wthorize
