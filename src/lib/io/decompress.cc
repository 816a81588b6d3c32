#include "io/decompress.h"

#define ZLIB_CONST
#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <new>
#include <stdexcept>
#include <string>

#include "io/ascii.h"
#include "io/failure.h"

namespace wthorize {

struct TDecoderState {
  TCompression Kind = TCompression::None;
  bool Live = false;         // the library's stream is initialised and must be ended
  bool StreamEnded = false;  // the last stream ended cleanly; what follows starts another
  bool LaterStream = false;  // the stream being decoded follows another one in the file
  size_t SignatureSeen = 0;  // bytes of the stream's signature consumed (and checked) so far
  uint64_t PaddingSize = 0;  // xz: zero bytes after the end of the last stream
  unsigned Threads = 1;      // xz: liblzma's decoding threads
  uint64_t ThreadMemory = 0;
  z_stream Zlib{};
  bz_stream Bzip2{};
  lzma_stream Lzma{};
};

namespace {

std::string_view FormatName(TCompression kind) {
  switch (kind) {
    case TCompression::Gzip:
      return "gzip";
    case TCompression::Bzip2:
      return "bzip2";
    case TCompression::Xz:
      return "xz";
    case TCompression::None:
      break;
  }
  return "uncompressed";
}

// The first bytes of every stream. The libraries check them too, but only here can bytes after
// a complete stream that start no other be told apart from a damaged stream.
std::string_view Signature(TCompression kind) {
  using namespace std::string_view_literals;
  switch (kind) {
    case TCompression::Gzip:
      return "\x1f\x8b"sv;
    case TCompression::Bzip2:
      return "BZh"sv;
    case TCompression::Xz:
      return "\xfd"
             "7zXZ\0"sv;
    case TCompression::None:
      break;
  }
  return {};
}

[[noreturn]] void FailDamaged(const TDecoderState& state, std::string_view where,
                              std::string_view detail) {
  std::string message = "Damaged ";
  message += FormatName(state.Kind);
  message += " stream";
  if (!detail.empty()) {
    message += " (";
    message += detail;
    message += ')';
  }
  FailIo(where, message);
}

// A return code that the library documents for misuse or a broken build, never for the data.
[[noreturn]] void FailLibrary(const TDecoderState& state, std::string_view where, int code) {
  FailIo(where, std::string(FormatName(state.Kind)) + " library failure (code " +
                    std::to_string(code) + ")");
}

void StartLibrary(TDecoderState& state, std::string_view where) {
  int code = 0;
  switch (state.Kind) {
    case TCompression::Gzip:
      code = inflateInit2(&state.Zlib, 16 + MAX_WBITS);  // +16: a gzip wrapper only
      if (code == Z_MEM_ERROR) throw std::bad_alloc();
      if (code != Z_OK) FailLibrary(state, where, code);
      break;
    case TCompression::Bzip2:
      code = BZ2_bzDecompressInit(&state.Bzip2, 0, 0);
      if (code == BZ_MEM_ERROR) throw std::bad_alloc();
      if (code != BZ_OK) FailLibrary(state, where, code);
      break;
    case TCompression::Xz:
      // Without LZMA_CONCATENATED: the decoder stops at the end of each stream, so that the
      // padding and what follows are judged here as for the other formats.
      if (state.Threads > 1) {
        lzma_mt options{};
        options.threads = state.Threads;
        options.memlimit_threading = state.ThreadMemory;
        options.memlimit_stop = UINT64_MAX;
        code = lzma_stream_decoder_mt(&state.Lzma, &options);
      } else {
        code = lzma_stream_decoder(&state.Lzma, UINT64_MAX, 0);
      }
      if (code == LZMA_MEM_ERROR) throw std::bad_alloc();
      if (code != LZMA_OK) FailLibrary(state, where, code);
      break;
    case TCompression::None:
      FailLibrary(state, where, 0);
  }
  state.Live = true;
}

void EndLibrary(TDecoderState& state) noexcept {
  if (!state.Live) return;
  state.Live = false;
  switch (state.Kind) {
    case TCompression::Gzip:
      inflateEnd(&state.Zlib);
      break;
    case TCompression::Bzip2:
      BZ2_bzDecompressEnd(&state.Bzip2);
      break;
    case TCompression::Xz:
      lzma_end(&state.Lzma);
      break;
    case TCompression::None:
      break;
  }
}

void StartLaterStream(TDecoderState& state, std::string_view where) {
  if (state.PaddingSize % 4 != 0) FailDamaged(state, where, "bad stream padding");
  switch (state.Kind) {
    case TCompression::Gzip:
      if (const int code = inflateReset(&state.Zlib); code != Z_OK) FailLibrary(state, where, code);
      break;
    case TCompression::Bzip2:
      EndLibrary(state);  // bzip2 has no reset
      StartLibrary(state, where);
      break;
    case TCompression::Xz:
      StartLibrary(state, where);  // on a live stream, liblzma keeps what it allocated
      break;
    case TCompression::None:
      break;
  }
  state.StreamEnded = false;
  state.LaterStream = true;
  state.SignatureSeen = 0;
  state.PaddingSize = 0;
}

// Checks the part of the signature that `input` holds; `input` starts where the decoder is.
void CheckSignature(TDecoderState& state, std::string_view input, std::string_view where) {
  const std::string_view signature = Signature(state.Kind);
  if (state.SignatureSeen >= signature.size()) return;
  const std::string_view expected = signature.substr(state.SignatureSeen);
  const size_t size = std::min(expected.size(), input.size());
  if (input.substr(0, size) == expected.substr(0, size)) return;
  if (state.LaterStream) FailDamaged(state, where, "trailing garbage");
  FailIo(where, "Not in " + std::string(FormatName(state.Kind)) + " format");
}

struct TStep {
  size_t Consumed = 0;
  size_t Produced = 0;
  bool Ended = false;  // the stream ended cleanly
};

// The 32-bit counts of zlib and bzip2: a larger buffer is handed over in parts.
unsigned int Part(size_t size) {
  return static_cast<unsigned int>(std::min<size_t>(size, UINT_MAX));
}

TStep StepGzip(TDecoderState& state, std::string_view input, char* out, size_t capacity,
               std::string_view where) {
  z_stream& stream = state.Zlib;
  stream.next_in = reinterpret_cast<const Bytef*>(input.data());
  stream.avail_in = Part(input.size());
  stream.next_out = reinterpret_cast<Bytef*>(out);
  stream.avail_out = Part(capacity);
  const uInt inBefore = stream.avail_in, outBefore = stream.avail_out;
  const int code = inflate(&stream, Z_NO_FLUSH);
  switch (code) {
    case Z_OK:
    case Z_STREAM_END:
    case Z_BUF_ERROR:  // no progress possible: nothing pending and no input
      return {inBefore - stream.avail_in, outBefore - stream.avail_out, code == Z_STREAM_END};
    case Z_MEM_ERROR:
      throw std::bad_alloc();
    case Z_DATA_ERROR:
    case Z_NEED_DICT:
      FailDamaged(state, where, stream.msg ? stream.msg : "");
    default:
      FailLibrary(state, where, code);
  }
}

TStep StepBzip2(TDecoderState& state, std::string_view input, char* out, size_t capacity,
                std::string_view where) {
  bz_stream& stream = state.Bzip2;
  stream.next_in = const_cast<char*>(input.data());  // bzlib never writes through it
  stream.avail_in = Part(input.size());
  stream.next_out = out;
  stream.avail_out = Part(capacity);
  const unsigned int inBefore = stream.avail_in, outBefore = stream.avail_out;
  const int code = BZ2_bzDecompress(&stream);
  switch (code) {
    case BZ_OK:
    case BZ_STREAM_END:
      return {inBefore - stream.avail_in, outBefore - stream.avail_out, code == BZ_STREAM_END};
    case BZ_MEM_ERROR:
      throw std::bad_alloc();
    case BZ_DATA_ERROR:
      FailDamaged(state, where, "");
    case BZ_DATA_ERROR_MAGIC:  // "BZh" followed by no block size 1-9
      FailDamaged(state, where, "bad header");
    default:
      FailLibrary(state, where, code);
  }
}

TStep StepXz(TDecoderState& state, std::string_view input, char* out, size_t capacity,
             std::string_view where) {
  lzma_stream& stream = state.Lzma;
  stream.next_in = reinterpret_cast<const uint8_t*>(input.data());
  stream.avail_in = input.size();
  stream.next_out = reinterpret_cast<uint8_t*>(out);
  stream.avail_out = capacity;
  const lzma_ret code = lzma_code(&stream, LZMA_RUN);
  switch (code) {
    case LZMA_OK:
    case LZMA_STREAM_END:
    case LZMA_BUF_ERROR:  // no progress possible: nothing pending and no input
      return {input.size() - stream.avail_in, capacity - stream.avail_out, code == LZMA_STREAM_END};
    case LZMA_MEM_ERROR:
      throw std::bad_alloc();
    case LZMA_DATA_ERROR:
    case LZMA_FORMAT_ERROR:
      FailDamaged(state, where, "");
    case LZMA_OPTIONS_ERROR:
      FailDamaged(state, where, "unsupported options");
    default:
      FailLibrary(state, where, code);
  }
}

TStep Step(TDecoderState& state, std::string_view input, char* out, size_t capacity,
           std::string_view where) {
  switch (state.Kind) {
    case TCompression::Gzip:
      return StepGzip(state, input, out, capacity, where);
    case TCompression::Bzip2:
      return StepBzip2(state, input, out, capacity, where);
    case TCompression::Xz:
      return StepXz(state, input, out, capacity, where);
    case TCompression::None:
      break;
  }
  FailLibrary(state, where, 0);
}

}  // namespace


void TDecoderStateDeleter::operator()(TDecoderState* state) const noexcept {
  EndLibrary(*state);
  delete state;
}

TDecompressor StartDecompressor(TCompression kind, std::string_view where, unsigned threads,
                                uint64_t threadMemory) {
  if (kind == TCompression::None) throw std::invalid_argument("StartDecompressor: no compression");
  TDecompressor decompressor;
  decompressor.State.reset(new TDecoderState);
  decompressor.State->Kind = kind;
  decompressor.State->Threads = std::max(threads, 1u);
  decompressor.State->ThreadMemory = threadMemory;
  StartLibrary(*decompressor.State, where);
  return decompressor;
}

size_t Decompress(TDecompressor& decompressor, std::string_view& input, char* out, size_t capacity,
                  std::string_view where) {
  TDecoderState& state = *decompressor.State;
  size_t produced = 0;
  bool waited = false;
  while (produced < capacity) {
    if (state.StreamEnded) {
      if (state.Kind == TCompression::Xz) {
        const size_t zeros = std::min(input.find_first_not_of('\0'), input.size());
        state.PaddingSize += zeros;
        input.remove_prefix(zeros);
      }
      if (input.empty()) break;
      StartLaterStream(state, where);
    }
    CheckSignature(state, input, where);
    const TStep step = Step(state, input, out + produced, capacity - produced, where);
    input.remove_prefix(step.Consumed);
    produced += step.Produced;
    state.SignatureSeen =
        std::min(state.SignatureSeen + step.Consumed, Signature(state.Kind).size());
    if (step.Ended) {
      state.StreamEnded = true;
    } else if (step.Consumed == 0 && step.Produced == 0) {
      // liblzma's threaded decoder does not wait for its threads in the call after one that
      // filled the output: one call more, which waits for what they still hold.
      if (state.Kind == TCompression::Xz && state.Threads > 1 && !waited) {
        waited = true;
        continue;
      }
      break;  // everything is out and the input is used up: the next block is needed
    }
  }
  return produced;
}

void FinishDecompressing(TDecompressor& decompressor, std::string_view where) {
  const TDecoderState& state = *decompressor.State;
  if (!state.StreamEnded)
    FailIo(where, "Truncated " + std::string(FormatName(state.Kind)) + " stream");
  if (state.PaddingSize % 4 != 0) FailDamaged(state, where, "bad stream padding");
}

}  // namespace wthorize
