/*
 * Packs a buffer held in memory into a gzip, bzip2 or xz stream with zlib, libbzip2 and liblzma.
 * Each function allocates its output string from the input's size before packing, lets the library
 * write into it, and then cuts it to the length produced. Library results go through Require,
 * which turns a failure into an exception naming the call.
 */
#include "support/compressors.h"

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>

#include <stdexcept>

namespace wthorize {

namespace {

void Require(bool holds, const char* what) {
  if (!holds) throw std::runtime_error(std::string("compressing a fixture: ") + what);
}

}  // namespace

std::string Gzip(std::string_view data, int level) {
  z_stream stream{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
  Require(deflateInit2(&stream, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK,
          "deflateInit2");
  std::string packed(deflateBound(&stream, uLong(data.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = uInt(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = uInt(packed.size());
  // Z_FINISH with all the input and enough room completes the stream in one call; any code but
  // Z_STREAM_END means it is incomplete.
  const int code = deflate(&stream, Z_FINISH);
  packed.resize(stream.total_out);
  // Freed before the code is checked, since Require may throw.
  deflateEnd(&stream);
  Require(code == Z_STREAM_END, "deflate");
  return packed;
}

std::string Bzip2(std::string_view data, int level) {
  // The margin libbzip2 asks for, 1% and 600 bytes: 1000 bytes of data get 1610. The call takes
  // `size` as the capacity and sets it to the packed length.
  unsigned int size = unsigned(data.size() + data.size() / 100 + 600);
  std::string packed(size, '\0');
  Require(BZ2_bzBuffToBuffCompress(packed.data(), &size, const_cast<char*>(data.data()),
                                   unsigned(data.size()), level, 0, 0) == BZ_OK,
          "BZ2_bzBuffToBuffCompress");
  packed.resize(size);
  return packed;
}

std::string Xz(std::string_view data, uint32_t preset) {
  std::string packed(lzma_stream_buffer_bound(data.size()), '\0');
  // The encoder's write position in `packed`: it starts at 0 and ends as the packed length.
  size_t size = 0;
  Require(lzma_easy_buffer_encode(preset, LZMA_CHECK_CRC64, nullptr,
                                  reinterpret_cast<const uint8_t*>(data.data()), data.size(),
                                  reinterpret_cast<uint8_t*>(packed.data()), &size,
                                  packed.size()) == LZMA_OK,
          "lzma_easy_buffer_encode");
  packed.resize(size);
  return packed;
}

std::string XzInBlocks(std::string_view data, uint64_t blockSize) {
  lzma_mt options{};
  options.threads = 2;
  options.block_size = blockSize;
  options.preset = 1;
  options.check = LZMA_CHECK_CRC64;
  lzma_stream stream = LZMA_STREAM_INIT;
  Require(lzma_stream_encoder_mt(&stream, &options) == LZMA_OK, "lzma_stream_encoder_mt");
  std::string packed(lzma_stream_buffer_bound(data.size()), '\0');
  stream.next_in = reinterpret_cast<const uint8_t*>(data.data());
  stream.avail_in = data.size();
  stream.next_out = reinterpret_cast<uint8_t*>(packed.data());
  stream.avail_out = packed.size();
  lzma_ret code;
  // LZMA_FINISH is repeated while the encoder reports progress; the body is empty because all
  // input and output space was handed over beforehand.
  while ((code = lzma_code(&stream, LZMA_FINISH)) == LZMA_OK) {
  }
  packed.resize(stream.total_out);
  lzma_end(&stream);
  Require(code == LZMA_STREAM_END, "lzma_code");
  return packed;
}

}  // namespace wthorize
