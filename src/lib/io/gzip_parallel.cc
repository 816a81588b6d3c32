#include "io/gzip_parallel.h"

#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "io/failure.h"
#include "io/gzip_checkpoints.h"

namespace wthorize {

namespace {

constexpr uint64_t LeastSpacing = uint64_t{1} << 20;
// The reader's own part may hold this many pieces beyond the shared bound, so that it always
// moves on while the parts after it fill the bound.
constexpr size_t ReaderPieces = 4;
constexpr unsigned MostWorkers = 6;

struct TPiece {
  char* Bytes = nullptr;  // in the pieces' mapping
  size_t Size = 0;
};

// The memory of all pieces, mapped in one and unmapped with the decoding: what one input held is
// given back to the system before the next one's decoding grows in its turn, which the allocator
// need not do with pieces freed on several threads. Pages are touched only as pieces are used.
class TPieceMapping {
 public:
  TPieceMapping() = default;
  TPieceMapping(size_t piece, size_t count) : Size(piece * count) {
    void* at = mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) throw std::bad_alloc();
    Base = static_cast<char*>(at);
  }
  TPieceMapping(TPieceMapping&& other) noexcept
      : Base(std::exchange(other.Base, nullptr)), Size(other.Size) {}
  TPieceMapping& operator=(TPieceMapping&& other) noexcept {
    std::swap(Base, other.Base);
    std::swap(Size, other.Size);
    return *this;
  }
  ~TPieceMapping() {
    if (Base) munmap(Base, Size);
  }
  char* At(size_t offset) const { return Base + offset; }

 private:
  char* Base = nullptr;
  size_t Size = 0;
};

// The decoding of the part from one checkpoint to the next (or to its member's end).
struct TPart {
  std::deque<TPiece> Pieces;
  bool Finished = false, Failed = false;
  uint32_t Crc = 0;
  uint64_t Produced = 0;
  uint32_t TrailerCrc = 0, TrailerSize = 0;  // of a part that ends its member
};

// The spacing that spreads the windows over the file: a gzip file ends with the size of its last
// member modulo 2^32, its whole size for a file of one member under 4 GiB. Only a hint: a
// wrong one gives fewer parts, never other bytes.
uint64_t SpacingFor(const TInputFile& file, size_t windows) {
  unsigned char tail[4];
  const uint64_t opened = file.OpenedSize();
  if (opened == UINT64_MAX || opened < 18 ||
      pread(file.Descriptor(), tail, 4, static_cast<off_t>(opened - 4)) != 4)
    return LeastSpacing;
  const uint64_t size = uint64_t{tail[0]} | uint64_t{tail[1]} << 8 | uint64_t{tail[2]} << 16 |
                        uint64_t{tail[3]} << 24;
  return std::max(LeastSpacing, size / std::max<size_t>(windows, 1) + 1);
}

class TGzipParallel final : public TDecodedSource {
 public:
  TGzipParallel(TInputFile file, std::string_view where, unsigned workers,
                const TGzipParallelShape& shape)
      : File(std::move(file)),
        ReadWhere(where),
        Workers(std::max(workers, 1u)),
        Shape(shape),
        Block(new char[DecodedBlockSize]) {
    Limits.Spacing = Shape.Spacing ? Shape.Spacing : SpacingFor(File, Shape.Windows);
    Limits.Windows = Shape.Windows;
    Limits.Checkpoints = Shape.Checkpoints;
    try {
      Scanner = std::thread([this] { Scan(); });
    } catch (const std::system_error&) {
      ScanState = TGzipScanState::Doubtful;  // the plain decoding takes it in its turn
    }
  }

  ~TGzipParallel() override { StopThreads(); }

  void Close(std::string_view where) override {
    StopThreads();
    Release();  // before the next input's decoding grows in its turn
    if (Plain) return Plain->Close(where);
    CloseInputFile(File, where);
  }

  uint64_t RawBytesRead() const override {
    const uint64_t own = RawRead.load(std::memory_order_relaxed);
    return Plain ? std::max(own, Plain->RawBytesRead()) : own;
  }

  std::string_view Next() override {
    if (Plain) return Plain->Next();
    if (!Turn) {
      Turn = true;
      if (!StartWorkers()) return SwitchToPlain();
    }
    size_t filled = 0;
    std::unique_lock lock(Mutex);
    if (!FillBlock(lock, filled) || !Confirm(lock, filled)) {
      lock.unlock();
      return SwitchToPlain();
    }
    if (filled == DecodedBlockSize) ++Handed;
    if (filled == 0) RawRead.store(ScanRaw, std::memory_order_relaxed);
    return {Block.get(), filled};
  }

 private:
  TInputFile File;
  std::string ReadWhere;
  unsigned Workers;
  TGzipParallelShape Shape;
  TGzipScanLimits Limits;
  std::unique_ptr<char[]> Block;          // the reader's block, stitched from the parts' pieces
  std::unique_ptr<TDecodedSource> Plain;  // the plain decoding that took over
  bool Turn = false;
  uint64_t Handed = 0;     // full blocks handed out
  size_t PieceAt = 0;      // bytes of the reader's front piece taken
  uint32_t MemberCrc = 0;  // of the parts of the reader's member read so far

  std::mutex Mutex;
  std::condition_variable Ready, Room, WorkReady;  // the reader's, the pieces', the parts'
  std::deque<TGzipCheckpoint> Checkpoints;         // never moved: the workers hold references
  std::deque<TGzipMember> Members;
  std::deque<TPart> Parts;  // of the checkpoints from PartsBase on
  size_t PartsBase = 0, ReaderPart = 0, NextPart = 0;
  size_t PiecesHeld = 0;
  TPieceMapping Mapping;  // from the turn on
  std::vector<char*> FreePieces;
  TGzipScanState ScanState = TGzipScanState::Going;
  uint64_t Confirmed = 0, ScanRaw = 0;
  bool Stop = false;
  std::thread Scanner;
  std::vector<std::thread> Pool;

  void StopThreads() noexcept {
    {
      std::lock_guard lock(Mutex);
      Stop = true;
    }
    Ready.notify_all();
    Room.notify_all();
    WorkReady.notify_all();
    if (Scanner.joinable()) Scanner.join();
    for (std::thread& worker : Pool) worker.join();
    Pool.clear();
  }

  // With the lock held. Part `i` is known once the next checkpoint of its member, or its
  // member's end, is.
  bool PartKnown(size_t i) const {
    if (i >= Checkpoints.size()) return false;
    if (i + 1 < Checkpoints.size() && Checkpoints[i + 1].Member == Checkpoints[i].Member)
      return true;
    return Members.size() > Checkpoints[i].Member;
  }

  // With the lock held, for a known part: its decoded size, whether it ends its member, and
  // the raw offset it ends at.
  void PartExtent(size_t i, uint64_t& size, bool& endsMember, uint64_t& rawEnd) const {
    const TGzipCheckpoint& at = Checkpoints[i];
    if (i + 1 < Checkpoints.size() && Checkpoints[i + 1].Member == at.Member) {
      size = Checkpoints[i + 1].Out - at.Out;
      endsMember = false;
      rawEnd = Checkpoints[i + 1].Raw;
    } else {
      const TGzipMember& member = Members[at.Member];
      size = member.Out + member.Size - at.Out;
      endsMember = true;
      rawEnd = member.RawEnd;
    }
  }

  void Scan() noexcept {
    try {
      TGzipScan scan(File, ReadWhere, Limits);
      std::vector<TGzipCheckpoint> checkpoints;
      std::vector<TGzipMember> members;
      for (TGzipScanState state = TGzipScanState::Going; state == TGzipScanState::Going;) {
        {
          std::lock_guard lock(Mutex);
          if (Stop) return;
        }
        state = scan.Step(checkpoints, members);
        std::lock_guard lock(Mutex);
        for (TGzipCheckpoint& checkpoint : checkpoints) {
          Checkpoints.push_back(std::move(checkpoint));
          Parts.emplace_back();
        }
        Members.insert(Members.end(), members.begin(), members.end());
        checkpoints.clear();
        members.clear();
        Confirmed = scan.Confirmed();
        ScanRaw = scan.RawRead();
        ScanState = state;
        Ready.notify_all();
        WorkReady.notify_all();
      }
    } catch (...) {
      // A read failure, a stop request, memory: the plain decoding meets it again and says it.
      std::lock_guard lock(Mutex);
      ScanState = TGzipScanState::Doubtful;
      Ready.notify_all();
      WorkReady.notify_all();
    }
  }

  void Work() noexcept {
    std::unique_ptr<TGzipSpanDecoding> decoding;
    try {
      decoding = std::make_unique<TGzipSpanDecoding>();
    } catch (const std::bad_alloc&) {
      std::lock_guard lock(Mutex);
      ScanState = TGzipScanState::Doubtful;  // the plain decoding takes over
      Ready.notify_all();
      return;
    }
    for (;;) {
      size_t index = 0;
      uint64_t size = 0, rawEnd = 0;
      bool endsMember = false;
      const TGzipCheckpoint* at = nullptr;
      {
        std::unique_lock lock(Mutex);
        WorkReady.wait(lock, [this] {
          return Stop || ScanState != TGzipScanState::Going || PartKnown(NextPart);
        });
        if (Stop || ScanState == TGzipScanState::Doubtful || !PartKnown(NextPart)) return;
        index = NextPart++;
        PartExtent(index, size, endsMember, rawEnd);
        at = &Checkpoints[index];
      }
      // The reader frees the checkpoint's window only once its part is finished.
      decoding->Start(File.Descriptor(), File.OpenedSize(), *at, size, endsMember);
      if (!DecodePart(index, *decoding)) return;
    }
  }

  // Decodes part `index` into pieces; false when stopped.
  bool DecodePart(size_t index, TGzipSpanDecoding& decoding) {
    for (;;) {
      TPiece piece;
      {
        std::unique_lock lock(Mutex);
        Room.wait(lock, [&] {
          return Stop || PiecesHeld < Shape.Pieces ||
                 (index == ReaderPart && Parts[index - PartsBase].Pieces.size() < ReaderPieces);
        });
        if (Stop) return false;
        ++PiecesHeld;
        // Never empty (at most Pieces + ReaderPieces are held); were it, the part would fail and
        // the plain decoding take over.
        if (!FreePieces.empty()) {
          piece.Bytes = FreePieces.back();
          FreePieces.pop_back();
        }
      }
      size_t produced = 0;
      const bool decoded = piece.Bytes && decoding.Next(piece.Bytes, Shape.Piece, produced);
      std::lock_guard lock(Mutex);
      TPart& part = Parts[index - PartsBase];
      if (!decoded || produced == 0) {
        --PiecesHeld;
        if (piece.Bytes) FreePieces.push_back(piece.Bytes);
        part.Finished = true;
        part.Failed = !decoded;
        part.Crc = decoding.Crc();
        part.TrailerCrc = decoding.MemberCrc();
        part.TrailerSize = decoding.MemberSize();
        Ready.notify_all();
        Room.notify_all();
        return true;
      }
      piece.Size = produced;
      part.Produced += produced;
      part.Pieces.push_back(std::move(piece));
      Ready.notify_all();
    }
  }

  // With the lock held: the reader's part is all read; checks it against the scan.
  // Fills the block from the parts in their order, up to its size or the end of the last part;
  // false when the plain decoding must take over.
  bool FillBlock(std::unique_lock<std::mutex>& lock, size_t& filled) {
    while (filled < DecodedBlockSize) {
      Ready.wait(lock, [this] {
        if (ScanState == TGzipScanState::Doubtful) return true;
        if (!Parts.empty()) return !Parts.front().Pieces.empty() || Parts.front().Finished;
        return ScanState == TGzipScanState::Done && ReaderPart >= Checkpoints.size();
      });
      if (ScanState == TGzipScanState::Doubtful) return false;
      if (ReaderPart >= Checkpoints.size()) break;  // the scan is done, and every part read
      TPart& part = Parts.front();
      if (part.Pieces.empty()) {
        if (!FinishPart(part)) return false;
        continue;
      }
      filled += CopyFrontPiece(lock, part, filled);
    }
    return true;
  }

  // Copies what is left of the part's front piece into the block from `filled` on; the piece
  // goes back to the free ones once copied whole.
  size_t CopyFrontPiece(std::unique_lock<std::mutex>& lock, TPart& part, size_t filled) {
    TPiece& piece = part.Pieces.front();
    const size_t n = std::min(piece.Size - PieceAt, DecodedBlockSize - filled);
    const char* from = piece.Bytes + PieceAt;
    lock.unlock();  // the front piece is the reader's: the workers only add pieces behind it
    std::memcpy(Block.get() + filled, from, n);
    lock.lock();
    PieceAt += n;
    if (PieceAt == piece.Size) {
      FreePieces.push_back(piece.Bytes);
      part.Pieces.pop_front();
      --PiecesHeld;
      PieceAt = 0;
      Room.notify_all();
    }
    return n;
  }

  // The block of `filled` bytes is handed out only where the plain decoding would hand it out
  // too: false when the plain decoding must take over.
  bool Confirm(std::unique_lock<std::mutex>& lock, size_t filled) {
    const uint64_t end = Handed * DecodedBlockSize + filled;
    const bool full = filled == DecodedBlockSize;
    Ready.wait(lock,
               [&] { return ScanState != TGzipScanState::Going || (full && Confirmed > end); });
    return (full && Confirmed > end) || ScanState == TGzipScanState::Done;
  }

  bool FinishPart(const TPart& part) {
    uint64_t size = 0, rawEnd = 0;
    bool endsMember = false;
    PartExtent(ReaderPart, size, endsMember, rawEnd);
    if (part.Failed || part.Produced != size) return false;
    MemberCrc =
        static_cast<uint32_t>(crc32_combine(MemberCrc, part.Crc, static_cast<z_off_t>(size)));
    if (endsMember) {
      const TGzipMember& member = Members[Checkpoints[ReaderPart].Member];
      if (MemberCrc != member.Crc || MemberCrc != part.TrailerCrc ||
          part.TrailerSize != static_cast<uint32_t>(member.Size))
        return false;
      MemberCrc = 0;
    }
    RawRead.store(rawEnd, std::memory_order_relaxed);
    Checkpoints[ReaderPart].Window.reset();
    Parts.pop_front();
    ++PartsBase;
    ++ReaderPart;
    Room.notify_all();
    return true;
  }

  bool StartWorkers() {
    if (Shape.TurnAwaitsScan) {
      std::unique_lock lock(Mutex);
      Ready.wait(lock, [this] { return ScanState != TGzipScanState::Going; });
    }
    try {
      Mapping = TPieceMapping(Shape.Piece, Shape.Pieces + ReaderPieces);
    } catch (const std::bad_alloc&) {
      return false;
    }
    for (size_t i = 0; i < Shape.Pieces + ReaderPieces; ++i)
      FreePieces.push_back(Mapping.At(i * Shape.Piece));
    try {
      for (unsigned i = 0; i < Workers; ++i) Pool.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      if (Pool.empty()) return false;
    }
    return true;
  }

  // With the threads stopped: what they held.
  void Release() {
    Checkpoints.clear();
    Members.clear();
    Parts.clear();
    FreePieces.clear();
    Mapping = TPieceMapping();
    Block.reset();
  }

  // The plain decoding from the start, on a thread of its own, past the blocks handed out.
  std::string_view SwitchToPlain() {
    StopThreads();
    Release();
    File.Rewind(ReadWhere);
    Plain = StartDecodingAhead(std::move(File), TCompression::Gzip, ReadWhere, 1);
    for (uint64_t skipped = 0; skipped < Handed; ++skipped)
      if (Plain->Next().empty()) break;
    return Plain->Next();
  }
};

}  // namespace

unsigned GzipWorkers(unsigned threads) {
  return std::clamp(threads > 1 ? threads - 1 : 1u, 1u, MostWorkers);
}

uint64_t GzipScanMemory(const TGzipParallelShape& shape) {
  return GzipScanRawBlock + GzipWindowSize + GzipInflateState +
         shape.Windows * (GzipWindowSize + sizeof(TGzipCheckpoint)) +
         shape.Checkpoints * (sizeof(TGzipCheckpoint) + sizeof(TGzipMember) + sizeof(TPart));
}

uint64_t GzipParallelMemory(unsigned workers, const TGzipParallelShape& shape) {
  return GzipScanMemory(shape) + (shape.Pieces + ReaderPieces) * shape.Piece +
         uint64_t{workers} * (GzipSpanRawBlock + GzipWindowSize + GzipInflateState) +
         DecodedBlockSize;
}

std::unique_ptr<TDecodedSource> StartGzipParallel(TInputFile file, std::string_view where,
                                                  unsigned workers,
                                                  const TGzipParallelShape& shape) {
  return std::make_unique<TGzipParallel>(std::move(file), where, workers, shape);
}

}  // namespace wthorize
