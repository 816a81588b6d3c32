#include "io/bzip2_parallel.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "io/bzip2_blocks.h"
#include "io/failure.h"
#include "io/stream_decoding.h"

namespace wthorize {

namespace {

constexpr size_t RawBlock = size_t{1} << 20;

// The decoded bytes of a block that the buffer of its slot could not hold; at most 1.25 times a
// block of bzip2 -9, as most of GGF text decodes to about its block's size.
constexpr size_t DecodedCapacity = 1125000;

class TBzip2Parallel final : public TDecodedSource {
 public:
  TBzip2Parallel(TInputFile file, std::string_view where, unsigned workers)
      : File(std::move(file)), ReadWhere(where), Slots(workers + 2) {
    try {
      Splitter = std::thread([this] { Split(); });
      for (unsigned i = 0; i < workers; ++i) Workers.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      // Fewer workers do as well; with none the file is decoded plainly.
      if (Workers.empty()) {
        StopThreads();
        WholeFallback = true;
      }
    }
  }

  ~TBzip2Parallel() override { StopThreads(); }

  void Close(std::string_view where) override {
    StopThreads();
    CloseInputFile(File, where);
  }

  // The decoded blocks are gathered into blocks of 1 MiB, each handed out only when whole (or at
  // the clean end of the file), as the plain decoding hands them out: when a block of the file
  // turns out not to decode, the reader has been given what the plain decoding would have
  // given it before its failure, and the plain decoding takes over at that point.
  std::string_view Next() override {
    if (Plain) return NextPlainly();
    if (WholeFallback) return FallBack();
    if (!Out) Out.reset(new char[RawBlock]);
    size_t filled = 0;
    while (filled < RawBlock) {
      if (Overflow) {
        // A block known to decode, to more than its slot holds: decoded here.
        const size_t room = RawBlock - filled;
        const size_t size = Decompress(*Overflow, OverflowInput, Out.get() + filled, room, Where());
        filled += size;
        if (size < room) Overflow.reset();
        continue;
      }
      if (Current && CurrentAt < Current->Size) {
        const size_t size = std::min(Current->Size - CurrentAt, RawBlock - filled);
        std::memcpy(Out.get() + filled, Current->Out.get() + CurrentAt, size);
        CurrentAt += size;
        filled += size;
        continue;
      }
      Current = nullptr;
      std::unique_lock lock(Mutex);
      ReleaseTaken();
      Decoded.wait(lock, [this] {
        return (Taken < Cut && Slots[Taken % Slots.size()].State >= TSlotState::Done) ||
               (SplitEnded && Taken == Cut);
      });
      if (Taken == Cut && !SplitDoubt) break;  // the clean end
      if (Taken == Cut || Slots[Taken % Slots.size()].State == TSlotState::Failed) {
        lock.unlock();
        return FallBack();  // what was gathered of this block is left to the plain decoding
      }
      TSlot& slot = Slots[Taken++ % Slots.size()];
      if (slot.State == TSlotState::Done) {
        Current = &slot;
        CurrentAt = 0;
      } else {
        lock.unlock();
        Overflow = StartDecompressor(TCompression::Bzip2, Where());
        OverflowInput = slot.Stream;
      }
    }
    Delivered += filled;
    return {Out.get(), filled};
  }

 private:
  enum class TSlotState { Free, Queued, Decoding, Done, Overflow, Failed };
  struct TSlot {
    TSlotState State = TSlotState::Free;
    std::string Stream;  // the block as a stream of its own
    std::unique_ptr<char[]> Out;
    size_t Size = 0;
  };

  // Under the lock: the slots taken, whose bytes are all handed out, are free for the splitter.
  void ReleaseTaken() {
    if (Taken == Released) return;
    for (; Released < Taken; ++Released) {
      TSlot& done = Slots[Released % Slots.size()];
      done.State = TSlotState::Free;
      done.Stream.clear();
    }
    Freed.notify_one();
  }

  TInputFile File;
  std::string ReadWhere;
  std::vector<TSlot> Slots;  // block n in Slots[n % size]
  std::mutex Mutex;
  std::condition_variable Queued, Decoded, Freed;
  std::deque<uint64_t> Jobs;
  uint64_t Cut = 0;       // blocks cut so far; final once SplitEnded
  uint64_t Taken = 0;     // blocks given to the reader (the last one it may still hold)
  uint64_t Released = 0;  // blocks the reader is done with
  uint64_t RawCounted = 0;
  bool SplitEnded = false, SplitDoubt = false, Stop = false;
  std::thread Splitter;
  std::vector<std::thread> Workers;
  // The reader's side.
  uint64_t Delivered = 0;  // decoded bytes handed out
  bool WholeFallback = false;
  std::optional<TDecompressor> Overflow;
  std::string_view OverflowInput;
  TSlot* Current = nullptr;  // the decoded block being gathered, held by the reader
  size_t CurrentAt = 0;
  std::optional<TStreamDecoding> Plain;
  std::unique_ptr<char[]> Out;
  std::string WhereText;

  const std::string& Where() {
    if (WhereText.empty()) WhereText = FileAction(ReadWhere, "reading", File.Name());
    return WhereText;
  }

  void StopThreads() noexcept {
    {
      std::lock_guard lock(Mutex);
      Stop = true;
    }
    Queued.notify_all();
    Freed.notify_all();
    if (Splitter.joinable()) Splitter.join();
    for (std::thread& worker : Workers) worker.join();
    Workers.clear();
  }

  void EndSplit(bool doubt) {
    std::lock_guard lock(Mutex);
    SplitEnded = true;
    SplitDoubt = doubt;
    Decoded.notify_one();
  }

  void Split() noexcept {
    try {
      TBzip2Splitter splitter;
      std::unique_ptr<char[]> raw(new char[RawBlock]);
      std::string block;
      for (;;) {
        switch (splitter.Next(block)) {
          case TBzip2Splitter::TStep::Block: {
            std::unique_lock lock(Mutex);
            Freed.wait(lock, [this] { return Stop || Cut - Released < Slots.size(); });
            if (Stop) return;
            TSlot& slot = Slots[Cut % Slots.size()];
            slot.Stream.swap(block);  // the slot's old buffer holds the next block
            slot.State = TSlotState::Queued;
            Jobs.push_back(Cut++);
            Queued.notify_one();
            break;
          }
          case TBzip2Splitter::TStep::NeedMore: {
            const size_t n = ReadBlock(File, raw.get(), RawBlock, ReadWhere);
            RawCounted += n;
            RawRead.fetch_add(n, std::memory_order_relaxed);
            if (n == 0) splitter.Finish();
            splitter.Append(std::string_view(raw.get(), n));
            if (std::lock_guard lock(Mutex); Stop) return;
            break;
          }
          case TBzip2Splitter::TStep::End:
            return EndSplit(false);
          case TBzip2Splitter::TStep::Doubt:
            return EndSplit(true);
        }
      }
    } catch (...) {
      // A read failure or no memory: the plain decoding meets it again and reports it.
      EndSplit(true);
    }
  }

  void Work() noexcept {
    TBzip2Memory memory;
    for (;;) {
      TSlot* slot;
      {
        std::unique_lock lock(Mutex);
        Queued.wait(lock, [this] { return Stop || !Jobs.empty(); });
        if (Stop) return;
        slot = &Slots[Jobs.front() % Slots.size()];
        Jobs.pop_front();
        slot->State = TSlotState::Decoding;
      }
      // The slot is this worker's until its state says it is decoded.
      TBlockDecoding result = TBlockDecoding::Failed;
      try {
        if (!slot->Out) slot->Out.reset(new char[DecodedCapacity]);
        result =
            DecodeBzip2Block(slot->Stream, slot->Out.get(), DecodedCapacity, slot->Size, memory);
      } catch (const std::bad_alloc&) {
      }
      std::lock_guard lock(Mutex);
      slot->State = result == TBlockDecoding::Done       ? TSlotState::Done
                    : result == TBlockDecoding::Overflow ? TSlotState::Overflow
                                                         : TSlotState::Failed;
      Decoded.notify_one();
    }
  }

  void StartPlainly() {
    Plain.emplace(StartStreamDecoding(File, TCompression::Bzip2, ReadWhere, RawBlock));
    Plain->BytesRead = &RawRead;
    Plain->Uncounted = RawCounted;
    if (!Out) Out.reset(new char[RawBlock]);
  }

  std::string_view NextPlainly() {
    return {Out.get(), DecodeStreamBlock(*Plain, Out.get(), RawBlock)};
  }

  // The file read again from the start by the plain decoder, past what was handed out.
  std::string_view FallBack() {
    StopThreads();
    Overflow.reset();
    Current = nullptr;
    File.Rewind(Where());  // it was read from its start
    StartPlainly();
    for (uint64_t skipped = 0; skipped < Delivered;) {
      const size_t size = DecodeStreamBlock(
          *Plain, Out.get(), size_t(std::min<uint64_t>(RawBlock, Delivered - skipped)));
      if (size == 0) return {};
      skipped += size;
    }
    return NextPlainly();
  }
};

}  // namespace

uint64_t Bzip2ParallelMemory(unsigned workers) {
  return workers * Bzip2DecoderMemory + (workers + 2) * Bzip2SlotMemory + 2 * RawBlock +
         (uint64_t{2} << 20);  // the splitter's buffer: a block and a raw block
}

std::unique_ptr<TDecodedSource> StartBzip2Parallel(TInputFile file, std::string_view where,
                                                   unsigned workers) {
  return std::make_unique<TBzip2Parallel>(std::move(file), where, std::max(workers, 1u));
}

}  // namespace wthorize
