#include "io/byte_sources.h"

#include <cstdint>
#include <string>
#include <utility>

#include "io/input_stream.h"
#include "io/memory_blocks.h"

namespace wthorize {

size_t TByteSource::ReadStraight(const TSourceSettings&, char*, size_t, std::string_view) {
  return SIZE_MAX;
}

void TByteSource::Start(const TSourceSettings&, std::string_view) {}

namespace {

// The next raw bytes of the file, at most `size` (within the size it had when it was opened:
// ReadBlock), added to the settings' counter when it is set.
size_t ReadCounted(TInputFile& file, const TSourceSettings& settings, char* buffer, size_t size,
                   std::string_view where) {
  const size_t n = ReadBlock(file, buffer, size, where);
  if (settings.BytesRead) settings.BytesRead->fetch_add(n, std::memory_order_relaxed);
  return n;
}

class TFileSource final : public TByteSource {
 public:
  explicit TFileSource(TInputFile file) : File(std::move(file)), Block(new char[InputBlockSize]) {}

  std::string_view NextBlock(const TSourceSettings& settings, std::string_view where) override {
    return {Block.get(), ReadCounted(File, settings, Block.get(), InputBlockSize, where)};
  }
  size_t ReadStraight(const TSourceSettings& settings, char* buffer, size_t size,
                      std::string_view where) override {
    return ReadCounted(File, settings, buffer, size, where);
  }
  void Close(std::string_view where) override { CloseInputFile(File, where); }

 private:
  TInputFile File;
  std::unique_ptr<char[]> Block;
};

class TDecodingSource final : public TByteSource {
 public:
  TDecodingSource(TInputFile file, TCompression compression, std::string decodeWhere)
      : File(std::move(file)),
        DecodeWhere(std::move(decodeWhere)),
        Decoder(StartDecompressor(compression, DecodeWhere)),
        Block(new char[InputBlockSize]),
        Raw(new char[InputBlockSize]) {}

  // Every decoded block is full but the last (as DecodeStreamBlock gives them), so that a
  // failure within a block leaves the same bytes read before it whatever decodes the file.
  std::string_view NextBlock(const TSourceSettings& settings, std::string_view where) override {
    size_t filled = 0;
    while (filled < InputBlockSize) {
      if (!MoreDecoded && RawRest.empty()) {
        const size_t n = ReadCounted(File, settings, Raw.get(), InputBlockSize, where);
        if (n == 0) {
          FinishDecompressing(Decoder, DecodeWhere);
          break;
        }
        RawRest = std::string_view(Raw.get(), n);
      }
      const size_t decoded =
          Decompress(Decoder, RawRest, Block.get() + filled, InputBlockSize - filled, DecodeWhere);
      MoreDecoded = decoded == InputBlockSize - filled;
      filled += decoded;
    }
    return {Block.get(), filled};
  }
  void Close(std::string_view where) override { CloseInputFile(File, where); }

 private:
  TInputFile File;
  std::string DecodeWhere;  // where a damaged stream is reported: "... while reading "name""
  TDecompressor Decoder;
  std::unique_ptr<char[]> Block;  // the decoded block handed out
  std::unique_ptr<char[]> Raw;    // the raw block, and what of it is not decoded yet
  std::string_view RawRest;
  bool MoreDecoded = false;  // the last block filled the buffer: the decoder may hold more
};

// The threads hand out the blocks that the reading thread's decoding would, so both must cut
// them alike.
static_assert(InputBlockSize == DecodedBlockSize);

class TDecodedAheadSource final : public TByteSource {
 public:
  TDecodedAheadSource(TInputFile file, TCompression compression, unsigned threads)
      : File(std::move(file)), Compression(compression), Threads(threads) {}

  void Start(const TSourceSettings& settings, std::string_view where) override {
    if (!Ahead)
      Ahead = StartDecodingAhead(std::move(File), Compression, where, Threads, settings.DecodeTurn);
  }
  std::string_view NextBlock(const TSourceSettings& settings, std::string_view where) override {
    Start(settings, where);
    const std::string_view block = Ahead->Next();
    if (settings.BytesRead) {
      const uint64_t raw = Ahead->RawBytesRead();
      settings.BytesRead->fetch_add(raw - RawCounted, std::memory_order_relaxed);
      RawCounted = raw;
    }
    return block;
  }
  void Close(std::string_view where) override {
    if (Ahead) return Ahead->Close(where);
    CloseInputFile(File, where);
  }

 private:
  TInputFile File;  // until the threads start, which then own it
  TCompression Compression;
  unsigned Threads;
  std::unique_ptr<TDecodedSource> Ahead;
  uint64_t RawCounted = 0;  // of the threads' raw bytes, those added to the counter
};

class TMemoryBlocksSource final : public TByteSource {
 public:
  TMemoryBlocksSource(std::string_view bytes, std::vector<size_t> cuts)
      : Blocks(bytes, std::move(cuts)) {}

  std::string_view NextBlock(const TSourceSettings&, std::string_view) override {
    return Blocks.Next();
  }
  void Close(std::string_view) override {}

 private:
  TMemoryBlocks Blocks;
};

}  // namespace

std::unique_ptr<TByteSource> FileSource(TInputFile file) {
  return std::make_unique<TFileSource>(std::move(file));
}

std::unique_ptr<TByteSource> DecodingSource(TInputFile file, TCompression compression,
                                            std::string decodeWhere) {
  return std::make_unique<TDecodingSource>(std::move(file), compression, std::move(decodeWhere));
}

std::unique_ptr<TByteSource> DecodedAheadSource(TInputFile file, TCompression compression,
                                                unsigned threads) {
  return std::make_unique<TDecodedAheadSource>(std::move(file), compression, threads);
}

std::unique_ptr<TByteSource> MemorySource(std::string_view bytes, std::vector<size_t> cuts) {
  return std::make_unique<TMemoryBlocksSource>(bytes, std::move(cuts));
}

}  // namespace wthorize
