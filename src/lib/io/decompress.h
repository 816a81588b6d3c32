// Decoding a compressed GGF archive (gzip, bzip2, xz) as a stream, block by block.
//
// The caller reads the raw file in blocks of its own size and hands out decoded blocks of its
// own size, so memory stays flat whatever the size of the file: besides the caller's two
// buffers, only the library's state (a window of 32 KiB for gzip, up to about 3.6 MB for bzip2,
// the dictionary of the stream for xz, 8 MiB at xz -6).
//
// A file may hold several compressed streams one after the other (gzip members as `cat a.gz
// b.gz` gives, bzip2 streams as pbzip2 writes, xz streams): the decoded bytes are their
// concatenation. Anything else after a stream is damage, except the zero bytes of xz stream
// padding. Failures throw RunFailure (io/failure.h), an input/output failure with `where` as
// given and one of the messages
//   Not in gzip format                          the file does not start as a gzip stream
//   Damaged gzip stream (invalid block type)    the library's reason, where it gives one
//   Damaged bzip2 stream                        ... and where it gives none
//   Damaged xz stream (trailing garbage)        bytes after a stream that start no other
//   Damaged xz stream (bad stream padding)      zero bytes after an xz stream, not 4n of them
//   Truncated gzip stream                       the file ends inside a stream (or is empty)
// (the same with bzip2 and xz); a library out of memory throws std::bad_alloc.
//
//   TDecompressor decompressor = StartDecompressor(TCompression::Gzip, where);
//   while (size_t raw = ReadBlock(file, rawBlock, kBlock, where)) {
//     std::string_view input(rawBlock, raw);
//     size_t decoded;
//     do {
//       decoded = Decompress(decompressor, input, block, kBlock, where);
//       ... use block[0..decoded) ...
//     } while (decoded == kBlock);
//   }
//   FinishDecompressing(decompressor, where);
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace wthorize {

enum class TCompression : uint8_t { None, Gzip, Bzip2, Xz };

// The library's stream record and what this side knows of the stream; it stays at one address
// for its life, as the libraries keep pointers back into it.
struct TDecoderState;
struct TDecoderStateDeleter {
  void operator()(TDecoderState* state) const noexcept;
};

// The decoder of one file: move-only, frees the library's state when destroyed.
struct TDecompressor {
  std::unique_ptr<TDecoderState, TDecoderStateDeleter> State;
};

// A decoder for `kind` (None is a programming error: std::invalid_argument). Allocates; throws
// std::bad_alloc, or RunFailure when the library refuses to start (a library of another version
// than the one built against).
//
// With `threads` above 1 an xz file is decoded by liblzma's threads, several blocks at once,
// where its blocks record their sizes (as `xz -T` writes them), and only while those threads'
// buffers stay within `threadMemory` bytes; beyond it, or for a file of one block, liblzma
// decodes on the calling thread. The bytes of a whole file are those of one thread; at damage or
// a cut end the threads may hand out fewer bytes before the failure than one thread does (the
// decoding ahead, io/decoding_ahead.h, then reads the file again on one thread). The other
// formats ignore both.
TDecompressor StartDecompressor(TCompression kind, std::string_view where, unsigned threads = 1,
                                uint64_t threadMemory = 0);

// Decodes the raw bytes of `input`, removing from its front what was consumed, into
// out[0..capacity); returns the number of bytes written. Fewer than `capacity` means that all of
// `input` is consumed and everything it decodes to was handed out; exactly `capacity` means that
// more may be pending, so the caller calls again (with the rest of `input`, empty or not) before
// reading on. Throws RunFailure on damaged data, std::bad_alloc when the library runs out of
// memory. Allocates only inside the library: its window or dictionary as a stream starts.
size_t Decompress(TDecompressor& decompressor, std::string_view& input, char* out, size_t capacity,
                  std::string_view where);

// At the raw end of the file: throws RunFailure unless the last stream ended cleanly, as when
// the file is empty or was cut short.
void FinishDecompressing(TDecompressor& decompressor, std::string_view where);

}  // namespace wthorize
