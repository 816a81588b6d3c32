#include "io/input_stream.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "io/failure.h"

namespace wthorize {

TInputStream OpenInputStream(std::string_view name, std::string_view where,
                             TCompression compression, unsigned decodeThreads) {
  TInputStream stream;
  stream.File = OpenInputFile(name, where);
  if (compression != TCompression::None && decodeThreads > 1) {
    stream.Compression = compression;
    stream.DecodeThreads = decodeThreads;
    return stream;
  }
  stream.Block.reset(new char[InputBlockSize]);
  if (compression != TCompression::None) {
    stream.DecodeWhere = FileAction(where, "reading", name);
    stream.Decoder = StartDecompressor(compression, stream.DecodeWhere);
    stream.Raw.reset(new char[InputBlockSize]);
  }
  return stream;
}

TInputStream FileInputStream(TInputFile file) {
  TInputStream stream;
  stream.File = std::move(file);
  stream.Block.reset(new char[InputBlockSize]);
  return stream;
}

TInputStream MemoryInputStream(std::string_view bytes, std::vector<size_t> cuts) {
  TInputStream stream;
  stream.Memory.emplace(bytes, std::move(cuts));
  return stream;
}

namespace {

// The next raw bytes of the file, at most `size` (within the size it had when it was opened:
// ReadBlock), added to `counter` when it is set.
size_t ReadCounted(TInputFile& file, std::atomic<uint64_t>* counter, char* buffer, size_t size,
                   std::string_view where) {
  const size_t n = ReadBlock(file, buffer, size, where);
  if (counter) counter->fetch_add(n, std::memory_order_relaxed);
  return n;
}

}  // namespace

void StartDecodingInput(TInputStream& stream, std::string_view where) {
  if (stream.DecodeThreads > 1 && !stream.Ahead)
    stream.Ahead = StartDecodingAhead(std::move(stream.File), stream.Compression, where,
                                      stream.DecodeThreads, stream.DecodeTurn);
}

// The threads hand out the blocks that this reading would, so both must cut them alike.
static_assert(InputBlockSize == DecodedBlockSize);

std::string_view ReadNextBlock(TInputStream& stream, std::string_view where) {
  if (!stream.Pending.empty()) return std::exchange(stream.Pending, {});
  if (stream.DecodeThreads > 1) {
    StartDecodingInput(stream, where);
    const std::string_view block = stream.Ahead->Next();
    if (stream.BytesRead) {
      const uint64_t raw = stream.Ahead->RawBytesRead();
      stream.BytesRead->fetch_add(raw - stream.RawCounted, std::memory_order_relaxed);
      stream.RawCounted = raw;
    }
    return block;
  }
  if (stream.Memory) return stream.Memory->Next();
  if (!stream.Decoder.State) {
    return std::string_view(
        stream.Block.get(),
        ReadCounted(stream.File, stream.BytesRead, stream.Block.get(), InputBlockSize, where));
  }
  // Every decoded block is full but the last (as DecodeStreamBlock gives them), so that a
  // failure within a block leaves the same bytes read before it whatever decodes the file.
  size_t filled = 0;
  while (filled < InputBlockSize) {
    if (!stream.MoreDecoded && stream.RawRest.empty()) {
      const size_t n =
          ReadCounted(stream.File, stream.BytesRead, stream.Raw.get(), InputBlockSize, where);
      if (n == 0) {
        FinishDecompressing(stream.Decoder, stream.DecodeWhere);
        break;
      }
      stream.RawRest = std::string_view(stream.Raw.get(), n);
    }
    const size_t decoded = Decompress(stream.Decoder, stream.RawRest, stream.Block.get() + filled,
                                      InputBlockSize - filled, stream.DecodeWhere);
    stream.MoreDecoded = decoded == InputBlockSize - filled;
    filled += decoded;
  }
  return std::string_view(stream.Block.get(), filled);
}

size_t ReadNextBytes(TInputStream& stream, char* buffer, size_t size, std::string_view where) {
  if (stream.Pending.empty()) {
    if (stream.DecodeThreads <= 1 && !stream.Memory && !stream.Decoder.State) {
      return ReadCounted(stream.File, stream.BytesRead, buffer, size, where);
    }
    stream.Pending = ReadNextBlock(stream, where);
    if (stream.Pending.empty()) return 0;  // the end (its view may have no bytes at all)
  }
  const size_t n = std::min(size, stream.Pending.size());
  std::memcpy(buffer, stream.Pending.data(), n);
  stream.Pending.remove_prefix(n);
  return n;
}

void CloseInputStream(TInputStream& stream, std::string_view where) {
  if (stream.Ahead) return stream.Ahead->Close(where);
  if (!stream.Memory) CloseInputFile(stream.File, where);
}

}  // namespace wthorize
