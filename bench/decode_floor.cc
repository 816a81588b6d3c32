// decode_floor [--plain | --checkpoints] [--threads N] FILE...: the decoding of compressed
// archives alone.
//
// Decodes every FILE (by its ending: .gz, .bz2, .xz) through the converter's own decoders and
// throws the bytes away: with --plain on the calling thread (one zlib, libbz2 or liblzma decode,
// the floor of the plain path), else ahead on threads (io/decoding_ahead.h) with N threads (by
// default the processors), all FILEs at once, each on threads of its own. Prints the decoded
// bytes of each file. With --checkpoints each .gz FILE in turn is scanned for checkpoints and
// then decoded from them by the workers that N threads give (io/gzip_parallel.h), the seconds
// of both printed: the decoding of a gzip input whose scan ended before its turn.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "io/decoding_ahead.h"
#include "io/failure.h"
#include "io/files.h"
#include "io/gzip_parallel.h"
#include "io/stream_decoding.h"

namespace {

using namespace wthorize;

TCompression KindOf(std::string_view name) {
  auto ends = [&](std::string_view end) {
    return name.size() >= end.size() && name.substr(name.size() - end.size()) == end;
  };
  if (ends(".gz")) return TCompression::Gzip;
  if (ends(".bz2")) return TCompression::Bzip2;
  if (ends(".xz")) return TCompression::Xz;
  std::fprintf(stderr, "decode_floor: %s: not .gz, .bz2 or .xz\n", std::string(name).c_str());
  std::exit(2);
}

uint64_t DecodePlainly(const std::string& name) {
  TInputFile file = OpenInputFile(name, "decode_floor");
  TStreamDecoding decoding =
      StartStreamDecoding(file, KindOf(name), "decode_floor", DecodedBlockSize);
  std::unique_ptr<char[]> out(new char[DecodedBlockSize]);
  uint64_t total = 0;
  while (const size_t size = DecodeStreamBlock(decoding, out.get(), DecodedBlockSize))
    total += size;
  return total;
}

uint64_t DecodeAhead(std::unique_ptr<TDecodedSource>& source) {
  uint64_t total = 0;
  for (std::string_view block; !(block = source->Next()).empty();) total += block.size();
  source->Close("decode_floor");
  return total;
}

void DecodeFromCheckpoints(const std::string& name, unsigned threads) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  TGzipParallelShape shape;
  shape.TurnAwaitsScan = true;
  std::unique_ptr<TDecodedSource> source = StartGzipParallel(
      OpenInputFile(name, "decode_floor"), "decode_floor", GzipWorkers(threads), shape);
  uint64_t total = source->Next().size();
  const Clock::time_point scanned = Clock::now();
  total += DecodeAhead(source);
  const Clock::time_point end = Clock::now();
  std::printf("%s: %llu bytes, scan %.3f s, from checkpoints by %u workers %.3f s\n",
              name.c_str(), (unsigned long long)total,
              std::chrono::duration<double>(scanned - start).count(), GzipWorkers(threads),
              std::chrono::duration<double>(end - scanned).count());
}

}  // namespace

int main(int argc, char** argv) {
  bool plain = false, checkpoints = false;
  unsigned threads = std::thread::hardware_concurrency();
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--plain") == 0)
      plain = true;
    else if (std::strcmp(argv[i], "--checkpoints") == 0)
      checkpoints = true;
    else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc)
      threads = unsigned(std::atoi(argv[++i]));
    else
      names.push_back(argv[i]);
  }
  try {
    if (plain) {
      for (const std::string& name : names)
        std::printf("%s: %llu bytes\n", name.c_str(), (unsigned long long)DecodePlainly(name));
      return 0;
    }
    if (checkpoints) {
      for (const std::string& name : names) DecodeFromCheckpoints(name, threads);
      return 0;
    }
    std::vector<std::unique_ptr<TDecodedSource>> sources;
    for (const std::string& name : names)
      sources.push_back(StartDecodingAhead(OpenInputFile(name, "decode_floor"), KindOf(name),
                                           "decode_floor", threads));
    // Every file is decoding now; each is drained on a thread of its own.
    std::vector<uint64_t> totals(names.size());
    std::vector<std::exception_ptr> failures(names.size());
    std::vector<std::thread> drains;
    for (size_t i = 0; i < names.size(); ++i)
      drains.emplace_back([&, i] {
        try {
          totals[i] = DecodeAhead(sources[i]);
        } catch (...) {
          failures[i] = std::current_exception();
        }
      });
    for (std::thread& drain : drains) drain.join();
    for (size_t i = 0; i < names.size(); ++i) {
      if (failures[i]) std::rethrow_exception(failures[i]);
      std::printf("%s: %llu bytes\n", names[i].c_str(), (unsigned long long)totals[i]);
    }
  } catch (const RunFailure& failure) {
    std::fprintf(stderr, "decode_floor: %s: %s\n", failure.Where.c_str(), failure.Message.c_str());
    return 1;
  }
  return 0;
}
