#include "io/decoding_ahead.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "io/bzip2_parallel.h"
#include "io/failure.h"
#include "io/gzip_parallel.h"
#include "io/stream_decoding.h"

namespace wthorize {

namespace {

// One thread decodes into a ring of blocks; the reader takes them in turn. The reader holds the
// block it was last given until its next call, so the thread never writes into it.
class TDecodingThread final : public TDecodedSource {
 public:
  TDecodingThread(TInputFile file, TCompression kind, std::string_view where, unsigned threads)
      : File(std::move(file)),
        Kind(kind),
        ReadWhere(where),
        Threads(threads),
        Decoding(
            StartStreamDecoding(File, kind, where, DecodedBlockSize, threads, XzThreadMemory)) {
    Decoding.BytesRead = &RawRead;
    for (auto& block : Blocks) block.reset(new char[DecodedBlockSize]);
    try {
      Thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
      Inline = true;  // decoded on the reader's thread instead
    }
  }

  ~TDecodingThread() override { StopThread(); }

  void Close(std::string_view where) override {
    StopThread();
    CloseInputFile(File, where);
  }

  std::string_view Next() override {
    if (Inline) {
      const size_t size = DecodeNext(Blocks[0].get());
      if (size > 0) ++Produced;
      return {Blocks[0].get(), size};
    }
    std::unique_lock lock(Mutex);
    if (Taken > Released) {
      Released = Taken;
      Freed.notify_one();
    }
    Filled.wait(lock, [this] { return Produced > Taken || Ended; });
    if (Produced > Taken) {
      const size_t slot = Taken++ % DecodedBlocksAhead;
      return {Blocks[slot].get(), Sizes[slot]};
    }
    if (Failure) std::rethrow_exception(Failure);
    return {};
  }

 private:
  TInputFile File;
  TCompression Kind;
  std::string ReadWhere;
  unsigned Threads;
  TStreamDecoding Decoding;
  std::optional<TStreamDecoding> Again;  // the plain decoding that took over
  std::unique_ptr<char[]> Blocks[DecodedBlocksAhead];
  size_t Sizes[DecodedBlocksAhead] = {};
  std::mutex Mutex;
  std::condition_variable Filled, Freed;
  uint64_t Produced = 0, Taken = 0, Released = 0;  // blocks, counted from the start
  bool Ended = false, Stop = false, Inline = false;
  std::exception_ptr Failure;
  std::thread Thread;

  void StopThread() noexcept {
    {
      std::lock_guard lock(Mutex);
      Stop = true;
    }
    Freed.notify_one();
    if (Thread.joinable()) Thread.join();
  }

  // Where liblzma's threads fail (damage, a cut end), what they handed out before the failure
  // depends on their timing, not only on the file. Their failure is only a doubt, then, as the
  // bzip2 cutting's is: the file is read again from its start by the plain decoding, past the
  // blocks handed out (all of them full), and that decoding gives the bytes before the failure
  // and the failure itself, as with one job.
  size_t DecodeNext(char* out) {
    if (Again) return DecodeStreamBlock(*Again, out, DecodedBlockSize);
    try {
      return DecodeStreamBlock(Decoding, out, DecodedBlockSize);
    } catch (const RunFailure&) {
      if (Threads < 2) throw;
    }
    DecodeAgainPlainly(out);
    return DecodeStreamBlock(*Again, out, DecodedBlockSize);
  }

  void DecodeAgainPlainly(char* scratch) {
    const uint64_t counted = RawRead.load(std::memory_order_relaxed);
    File.Rewind(ReadWhere);
    Again.emplace(StartStreamDecoding(File, Kind, ReadWhere, DecodedBlockSize));
    Again->BytesRead = &RawRead;
    Again->Uncounted = counted;
    // Only this thread (or the reader, when inline) changes Produced.
    for (uint64_t skipped = 0, handed = Produced * DecodedBlockSize; skipped < handed;) {
      const size_t size = DecodeStreamBlock(*Again, scratch, DecodedBlockSize);
      if (size == 0) return;
      skipped += size;
    }
  }

  void Run() noexcept {
    try {
      for (;;) {
        uint64_t slot;
        {
          std::unique_lock lock(Mutex);
          Freed.wait(lock, [this] { return Stop || Produced - Released < DecodedBlocksAhead; });
          if (Stop) return;
          slot = Produced % DecodedBlocksAhead;
        }
        // The slot is neither held by the reader nor ready for it: this thread's alone.
        const size_t size = DecodeNext(Blocks[slot].get());
        std::lock_guard lock(Mutex);
        if (size == 0) {
          Ended = true;
        } else {
          Sizes[slot] = size;
          ++Produced;
        }
        Filled.notify_one();
        if (Ended) return;
      }
    } catch (...) {
      std::lock_guard lock(Mutex);
      Failure = std::current_exception();
      Ended = true;
      Filled.notify_one();
    }
  }
};

}  // namespace

unsigned Bzip2Workers(unsigned threads) {
  const uint64_t fit =
      (Bzip2WorkMemory - 2 * Bzip2SlotMemory) / (Bzip2DecoderMemory + Bzip2SlotMemory);
  return unsigned(std::max<uint64_t>(1, std::min<uint64_t>(fit, threads > 1 ? threads - 1 : 1)));
}

namespace {

// A gzip file decoded from checkpoints: opened ahead of its turn, with threads for the workers,
// and a regular file (its parts are read by offset, and the plain decoding may start over).
bool FromCheckpoints(TCompression kind, unsigned threads, TDecodingTurn turn) {
  return kind == TCompression::Gzip && turn == TDecodingTurn::Later && threads >= 3;
}

}  // namespace

uint64_t DecodingWaitingMemory(TCompression kind, unsigned threads) {
  if (FromCheckpoints(kind, threads, TDecodingTurn::Later)) return GzipScanMemory();
  return DecodingAheadMemory(kind, threads, TDecodingTurn::Later);
}

uint64_t DecodingAheadMemory(TCompression kind, unsigned threads, TDecodingTurn turn) {
  const uint64_t ring = (DecodedBlocksAhead + 1) * DecodedBlockSize;  // the blocks and the raw one
  switch (kind) {
    case TCompression::Gzip:
      // A doubtful file is decoded by the ring once the checkpoints' part has stopped.
      if (FromCheckpoints(kind, threads, turn))
        return std::max(GzipParallelMemory(GzipWorkers(threads)), ring + (uint64_t{64} << 10));
      return ring + (uint64_t{64} << 10);
    case TCompression::Xz:
      return ring + (threads > 1 ? XzThreadMemory : uint64_t{9} << 20);  // a dictionary of xz -9
    case TCompression::Bzip2:
      return Bzip2ParallelMemory(Bzip2Workers(threads));
    case TCompression::None:
      break;
  }
  return 0;
}

std::unique_ptr<TDecodedSource> StartDecodingAhead(TInputFile file, TCompression kind,
                                                   std::string_view where, unsigned threads,
                                                   TDecodingTurn turn) {
  if (FromCheckpoints(kind, threads, turn) && file.OpenedSize() != UINT64_MAX)
    return StartGzipParallel(std::move(file), where, GzipWorkers(threads));
  if (kind == TCompression::Bzip2)
    return StartBzip2Parallel(std::move(file), where, Bzip2Workers(threads));
  return std::make_unique<TDecodingThread>(std::move(file), kind, where,
                                           kind == TCompression::Xz ? threads : 1);
}

}  // namespace wthorize
