/*
 * Pulls a compressed file through a decompressor, one output block per call. The state that
 * StartStreamDecoding fills carries undecoded raw bytes and the end mark from one
 * DecodeStreamBlock call to the next.
 */
#include "io/stream_decoding.h"

#include "io/failure.h"

namespace wthorize {

TStreamDecoding StartStreamDecoding(TInputFile& file, TCompression kind, std::string_view where,
                                    size_t rawBlock, unsigned threads, uint64_t threadMemory) {
  TStreamDecoding decoding;
  decoding.File = &file;
  decoding.ReadWhere = std::string(where);
  decoding.Where = FileAction(where, "reading", file.Name());
  decoding.Decoder = StartDecompressor(kind, decoding.Where, threads, threadMemory);
  decoding.Raw.reset(new char[rawBlock]);
  decoding.RawCapacity = rawBlock;
  return decoding;
}

size_t DecodeStreamBlock(TStreamDecoding& decoding, char* out, size_t capacity) {
  size_t filled = 0;
  while (filled < capacity && !decoding.Ended) {
    // A decoder that filled the output may still hold bytes, so it is drained before Raw, which
    // RawRest points into, is overwritten.
    if (!decoding.MoreDecoded && decoding.RawRest.empty()) {
      const size_t n =
          ReadBlock(*decoding.File, decoding.Raw.get(), decoding.RawCapacity, decoding.ReadWhere);
      const uint64_t size = n;
      if (decoding.BytesRead) {
        // With Uncounted 100 and two reads of 64, the first adds 0 and leaves 36, the second adds
        // 28 and leaves 0.
        const uint64_t counted = size > decoding.Uncounted ? size - decoding.Uncounted : 0;
        decoding.Uncounted -= size - counted;
        decoding.BytesRead->fetch_add(counted, std::memory_order_relaxed);
      }
      if (n == 0) {
        FinishDecompressing(decoding.Decoder, decoding.Where);
        decoding.Ended = true;
        break;
      }
      decoding.RawRest = std::string_view(decoding.Raw.get(), n);
    }
    const size_t decoded = Decompress(decoding.Decoder, decoding.RawRest, out + filled,
                                      capacity - filled, decoding.Where);
    // Compared before `filled` moves on, while the difference is still the space offered.
    decoding.MoreDecoded = decoded == capacity - filled;
    filled += decoded;
  }
  return filled;
}

}  // namespace wthorize
