// fuzz_decoding_ahead: a compressed file decoded ahead on threads (io/decoding_ahead.h) gives
// the bytes and the failure of the plain decoding (io/stream_decoding.h), whatever the file.
//
// The first byte chooses the format (gzip, bzip2, xz by its value modulo 3) and the threads (2
// to 5); the rest is the file. A gzip file is also decoded from checkpoints (io/gzip_parallel.h),
// as an input opened ahead of its turn is, in a shape the first byte chooses: checkpoints every
// KiB and parts in small pieces, so that small files have many parts; the turn coming while the
// scan is still going or after it; and the checkpoints so few that the scan gives up. The
// decodings read it through a file of the same bytes and stop after 16 MiB of output (a few
// damaged bzip2 blocks can decode to far more); what each found before that must be the plain
// decoding's: the bytes when none failed, else the place and the message of the failure.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/decoding_ahead.h"
#include "io/failure.h"
#include "io/files.h"
#include "io/gzip_parallel.h"
#include "io/stream_decoding.h"

namespace {

using namespace wthorize;

constexpr size_t Limit = size_t{16} << 20;
constexpr std::string_view Where = "fuzz_decoding_ahead";

struct TOutcome {
  std::string Bytes;
  std::string Failure;  // where and message; empty when the file decoded (up to the limit)
};

TOutcome Plainly(const std::string& path, TCompression kind) {
  TOutcome outcome;
  try {
    TInputFile file = OpenInputFile(path, Where);
    TStreamDecoding decoding = StartStreamDecoding(file, kind, Where, 4096);
    std::unique_ptr<char[]> out(new char[65536]);
    while (outcome.Bytes.size() < Limit) {
      const size_t size = DecodeStreamBlock(decoding, out.get(), 65536);
      if (size == 0) break;
      outcome.Bytes.append(out.get(), size);
    }
  } catch (const RunFailure& failure) {
    outcome.Failure = failure.Where + ": " + failure.Message;
  }
  return outcome;
}

// What a source started by `start` hands out up to the limit, and its failure.
template <typename TStart>
TOutcome Drained(const TStart& start) {
  TOutcome outcome;
  try {
    std::unique_ptr<TDecodedSource> source = start();
    for (std::string_view block; outcome.Bytes.size() < Limit && !(block = source->Next()).empty();)
      outcome.Bytes += block;
    source->Close(Where);
  } catch (const RunFailure& failure) {
    outcome.Failure = failure.Where + ": " + failure.Message;
  }
  return outcome;
}

TOutcome Ahead(const std::string& path, TCompression kind, unsigned threads) {
  return Drained(
      [&] { return StartDecodingAhead(OpenInputFile(path, Where), kind, Where, threads); });
}

TOutcome FromCheckpoints(const std::string& path, unsigned workers, unsigned shape) {
  TGzipParallelShape shapes[] = {
      {.Spacing = 1024, .Piece = 100, .Pieces = 2, .Windows = 64, .Checkpoints = 4096},
      {.Spacing = 1024, .Piece = 4096, .Pieces = 8, .Windows = 2, .Checkpoints = 4096,
       .TurnAwaitsScan = true},
      {.Spacing = 512, .Piece = 1000, .Pieces = 4, .Windows = 64, .Checkpoints = 3}};
  return Drained([&] {
    return StartGzipParallel(OpenInputFile(path, Where), Where, workers, shapes[shape % 3]);
  });
}

bool Differ(const TOutcome& plain, const TOutcome& ahead) {
  // Past the limit, one may have met a failure that the other did not reach.
  const bool limited = plain.Bytes.size() >= Limit || ahead.Bytes.size() >= Limit;
  if (!limited)
    return plain.Failure != ahead.Failure || (plain.Failure.empty() && plain.Bytes != ahead.Bytes);
  return plain.Failure.empty() && ahead.Failure.empty() &&
         plain.Bytes.compare(0, Limit, ahead.Bytes, 0, Limit) != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const TCompression kinds[] = {TCompression::Gzip, TCompression::Bzip2, TCompression::Xz};
  const TCompression kind = kinds[data[0] % 3];
  const unsigned threads = 2 + data[0] / 3 % 4;
  // A file in memory, opened by name as the converter opens its inputs.
  static const int fd = memfd_create("fuzz_decoding_ahead", 0);
  if (fd < 0) std::abort();
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data + 1, size - 1, 0) != ssize_t(size - 1)) std::abort();
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const TOutcome plain = Plainly(path, kind);
  std::vector<TOutcome> others = {Ahead(path, kind, threads)};
  if (kind == TCompression::Gzip)
    others.push_back(FromCheckpoints(path, threads - 1, data[0] / 12));
  for (const TOutcome& ahead : others) {
    if (!Differ(plain, ahead)) continue;
    std::fprintf(stderr, "plain: %zu bytes, %s\nahead: %zu bytes, %s\n", plain.Bytes.size(),
                 plain.Failure.c_str(), ahead.Bytes.size(), ahead.Failure.c_str());
    std::abort();
  }
  return 0;
}
