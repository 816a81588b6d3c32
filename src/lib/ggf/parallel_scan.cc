#include "ggf/parallel_scan.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <stop_token>
#include <string_view>
#include <thread>
#include <vector>

#include "ggf/line_batch.h"
#include "ggf/line_end.h"
#include "ggf/long_line.h"
#include "ggf/scan.h"

namespace wthorize {

namespace {

// Memory of the batches in flight (their lines and room for the games read ahead of them)
// beyond which no batch is read: reached only with lines far longer than a batch.
constexpr size_t BytesInFlight = size_t{32} << 20;
constexpr size_t MostSlots = 64;
constexpr uint64_t NoBatch = std::numeric_limits<uint64_t>::max();

struct TScanBatch {
  TLineBatch Lines;
  TBatchProgress Progress;
  std::vector<TGameRead> Games;  // read ahead by a worker, at most the ring's GamesAhead
  std::exception_ptr Failure;    // a worker's: memory ran out
  // A piece of a long line: where the byte 26 in it stands, npos when there is none.
  size_t PieceEnd = std::string_view::npos;
  size_t Charged = 0;  // what the batch counts in the bytes in flight
};

enum class TSlotState : unsigned char { Free, Reading, Filled, Scanning, Scanned, Delivering };

struct TSlot {
  TSlotState State = TSlotState::Free;
  TScanBatch Batch;
};

void ResetBatch(TScanBatch& batch) {
  batch.Progress = TBatchProgress();
  batch.Games.clear();
  batch.Failure = nullptr;
  batch.PieceEnd = std::string_view::npos;
}

// Reads the games of a batch ahead of its delivery, up to `limit`; finds the byte 26 of a piece.
void ScanBatch(TScanBatch& batch, size_t limit) noexcept {
  try {
    if (batch.Lines.Piece) {
      batch.PieceEnd = batch.Lines.Text().find(EndOfFileMark);
      return;  // cut at its delivery, in order with the other pieces
    }
    batch.Games.reserve(limit);  // the only allocation: below, nothing can throw
    ReadBatchGames(batch.Progress, batch.Lines.Text(), [&](const TGameRead& read) {
      batch.Games.push_back(read);
      return batch.Games.size() < limit;
    });
  } catch (...) {
    batch.Failure = std::current_exception();
  }
}

// How many games before the sink gets a game the hint of the games to come is told of it.
constexpr size_t AheadGames = 8;

// What the calling thread keeps while it delivers the batches of one input.
struct TDelivery {
  const TGameSink& Sink;
  const TGameSink* Ahead;  // the hint of the games to come, or none
  int32_t Count = 0;
  uint64_t LinesBefore = 0;
  TLongLineCutter LongLine;
};

// The games of a piece of a long line, as its pieces come in order: those it closes.
bool DeliverPiece(const TScanBatch& batch, TDelivery& delivery) {
  if (batch.Lines.FirstPiece) ++delivery.LinesBefore;  // the long line counts at its first piece
  TGameRead read;
  const auto onText = [&](std::string_view text, bool shortened) {
    ReadGameText(text, delivery.LinesBefore, read);
    read.TextShortened = shortened;
    delivery.Sink(read);
    if (read.Replay.Complete) ++delivery.Count;
  };
  const bool endOfFile = batch.PieceEnd != std::string_view::npos;
  FeedLongLine(delivery.LongLine, batch.Lines.Text().substr(0, batch.PieceEnd), onText);
  if (batch.Lines.EndsLine || endOfFile) EndLongLine(delivery.LongLine, onText);
  return endOfFile;
}

// The games read ahead handed to the sink in order, each told to `ahead` (when there is one)
// AheadGames games before.
template <typename Deliver>
void DeliverGamesAhead(std::vector<TGameRead>& games, const TGameSink* ahead, Deliver&& deliver) {
  const size_t count = games.size();
  if (ahead)
    for (size_t i = 0; i < count && i < AheadGames; ++i) (*ahead)(games[i]);
  for (size_t i = 0; i < count; ++i) {
    if (ahead && i + AheadGames < count) (*ahead)(games[i + AheadGames]);
    deliver(games[i]);
  }
}

// The effects of one batch, in order: the games read ahead, the rest read now, then the failure
// that ended the input after its lines. Returns whether the input ends with it.
bool DeliverBatch(TScanBatch& batch, TDelivery& delivery) {
  if (batch.Lines.Piece) {
    if (DeliverPiece(batch, delivery)) return true;
  } else {
    const uint64_t first = delivery.LinesBefore;
    auto deliver = [&](TGameRead& read) {
      read.Line += first;
      delivery.Sink(read);
      if (read.Replay.Complete) ++delivery.Count;
      return true;
    };
    DeliverGamesAhead(batch.Games, delivery.Ahead, deliver);
    if (batch.Failure) std::rethrow_exception(batch.Failure);
    ReadBatchGames(batch.Progress, batch.Lines.Text(), deliver);
    delivery.LinesBefore += batch.Progress.Lines;
    // Nothing after the byte 26 is read: a failure to read beyond it does not count.
    if (batch.Progress.EndOfFile) return true;
  }
  if (batch.Lines.Failure) std::rethrow_exception(batch.Lines.Failure);
  return batch.Lines.Last;
}

}  // namespace

// The ring and its workers. Everything below Mutex_ is guarded by it, except a slot's batch
// while its state says that one thread alone has it (Reading, Scanning: the worker that set it;
// Delivering: the calling thread).
class TScanRing {
 public:
  TScanRing(unsigned jobs, size_t batchBytes)
      : BatchBytes_(std::max<size_t>(1, batchBytes)),
        // As many games read ahead as take up a batch's size, so that a batch of many tiny games
        // holds no more; the rest are read at its delivery.
        GamesAhead_(std::max<size_t>(1, BatchBytes_ / sizeof(TGameRead))),
        Jobs_(jobs),
        Slots_(std::min<size_t>(MostSlots, 2 * size_t{jobs} + 2)) {}
  TScanRing(const TScanRing&) = delete;
  TScanRing& operator=(const TScanRing&) = delete;
  // The workers are asked to stop under the lock, so that none misses it between its look at
  // the ring and its wait; the jthreads, destroyed first, join them.
  ~TScanRing() {
    {
      std::lock_guard lock(Mutex_);
      for (std::jthread& thread : Threads_) thread.request_stop();
    }
    WorkerWakes_.notify_all();
  }

  // Starts the workers, as many as can be started up to the jobs.
  void StartWorkers();
  int32_t Scan(TInputStream& input, const TGameSink& sink, const TGameSink* ahead);
  unsigned Workers() const { return static_cast<unsigned>(Threads_.size()); }

 private:
  // Leaves the input (whichever way Scan ends): no worker takes a batch of it any more, and
  // those that hold one are waited for.
  struct TInputGuard {
    TScanRing& Ring;
    ~TInputGuard() { Ring.EndInput(); }
  };

  TSlot& SlotOf(uint64_t batch) { return Slots_[batch % Slots_.size()]; }
  bool CanRead();
  bool CanScan() {
    return Active_ && NextToScan_ < NextToRead_ && SlotOf(NextToScan_).State == TSlotState::Filled;
  }
  void Work(std::stop_token stop);
  void ReadNext(std::unique_lock<std::mutex>& lock);
  void ScanNext(std::unique_lock<std::mutex>& lock);
  void StartInput(TLineBatcher& batcher, TScanBatch& first);
  int32_t DeliverInOrder(TDelivery& delivery);
  void EndInput();

  const size_t BatchBytes_;
  const size_t GamesAhead_;
  const unsigned Jobs_;
  std::vector<TSlot> Slots_;

  std::mutex Mutex_;
  std::condition_variable WorkerWakes_;     // a batch to read or scan, or stop
  std::condition_variable DelivererWakes_;  // the next batch is scanned, or no worker is busy
  TLineBatcher* Batcher_ = nullptr;         // the input being read
  bool Active_ = false;                     // workers may take batches of it
  bool Reading_ = false;                    // a worker is reading a batch
  bool ReadingEnded_ = false;               // the input's last batch is read
  unsigned Busy_ = 0;                       // workers holding a batch
  uint64_t NextToRead_ = 0;
  uint64_t NextToScan_ = 0;
  uint64_t NextToDeliver_ = 0;
  uint64_t EndOfFileBatch_ = NoBatch;  // the first batch found to hold a byte 26
  size_t Bytes_ = 0;

  std::vector<std::jthread> Threads_;  // last: stopped and joined before the rest goes
};

void TScanRing::StartWorkers() {
  try {
    Threads_.reserve(Jobs_);
    for (unsigned i = 0; i < Jobs_; ++i)
      Threads_.emplace_back([this](std::stop_token stop) { Work(stop); });
  } catch (...) {
    // A thread that cannot be started (no threads, no memory for one) leaves its part to those
    // that could; with none, the inputs are read by the plain scan.
  }
}

bool TScanRing::CanRead() {
  return Active_ && !Reading_ && !ReadingEnded_ && NextToRead_ <= EndOfFileBatch_ &&
         NextToRead_ < NextToDeliver_ + Slots_.size() && Bytes_ < BytesInFlight;
}

// Reading comes first: it is the one part that cannot be shared, so it is kept going.
void TScanRing::Work(std::stop_token stop) {
  std::unique_lock lock(Mutex_);
  for (;;) {
    WorkerWakes_.wait(lock, [&] { return stop.stop_requested() || CanRead() || CanScan(); });
    if (stop.stop_requested()) return;
    if (CanRead()) {
      ReadNext(lock);
    } else {
      ScanNext(lock);
    }
  }
}

void TScanRing::ReadNext(std::unique_lock<std::mutex>& lock) {
  TSlot& slot = SlotOf(NextToRead_++);
  slot.State = TSlotState::Reading;
  Reading_ = true;
  ++Busy_;
  lock.unlock();
  ResetBatch(slot.Batch);
  ReadLineBatch(*Batcher_, slot.Batch.Lines);
  slot.Batch.Charged = slot.Batch.Lines.Bytes.capacity() + GamesAhead_ * sizeof(TGameRead);
  lock.lock();
  Reading_ = false;
  --Busy_;
  slot.State = TSlotState::Filled;
  Bytes_ += slot.Batch.Charged;
  if (slot.Batch.Lines.Last) ReadingEnded_ = true;
  // This thread goes on reading while it can, another scans the batch; else it scans it itself.
  if (CanRead()) WorkerWakes_.notify_one();
  if (!Active_ && Busy_ == 0) DelivererWakes_.notify_one();
}

void TScanRing::ScanNext(std::unique_lock<std::mutex>& lock) {
  const uint64_t number = NextToScan_++;
  TSlot& slot = SlotOf(number);
  slot.State = TSlotState::Scanning;
  ++Busy_;
  lock.unlock();
  ScanBatch(slot.Batch, GamesAhead_);
  lock.lock();
  --Busy_;
  slot.State = TSlotState::Scanned;
  if (slot.Batch.Progress.EndOfFile || slot.Batch.PieceEnd != std::string_view::npos)
    EndOfFileBatch_ = std::min(EndOfFileBatch_, number);  // nothing after it need be read
  if (number == NextToDeliver_ || (!Active_ && Busy_ == 0)) DelivererWakes_.notify_one();
}

// Hands the input to the workers, its first batch (read by the calling thread) filled.
void TScanRing::StartInput(TLineBatcher& batcher, TScanBatch& first) {
  {
    std::lock_guard lock(Mutex_);
    Batcher_ = &batcher;
    NextToRead_ = 1;
    NextToScan_ = NextToDeliver_ = 0;
    EndOfFileBatch_ = NoBatch;
    ReadingEnded_ = false;
    first.Charged = first.Lines.Bytes.capacity() + GamesAhead_ * sizeof(TGameRead);
    Bytes_ = first.Charged;
    Slots_[0].State = TSlotState::Filled;
    Active_ = true;
  }
  WorkerWakes_.notify_all();
}

int32_t TScanRing::DeliverInOrder(TDelivery& delivery) {
  for (;;) {
    TSlot* slot = nullptr;
    {
      std::unique_lock lock(Mutex_);
      DelivererWakes_.wait(lock,
                           [&] { return SlotOf(NextToDeliver_).State == TSlotState::Scanned; });
      slot = &SlotOf(NextToDeliver_);
      slot->State = TSlotState::Delivering;
    }
    const bool last = DeliverBatch(slot->Batch, delivery);
    TrimLineBatch(slot->Batch.Lines, BatchBytes_);
    bool canRead = false;
    {
      std::lock_guard lock(Mutex_);
      Bytes_ -= slot->Batch.Charged;
      slot->State = TSlotState::Free;
      ++NextToDeliver_;
      canRead = CanRead();
    }
    if (last) return delivery.Count;
    if (canRead) WorkerWakes_.notify_one();  // the slot freed, to read into
  }
}

void TScanRing::EndInput() {
  std::unique_lock lock(Mutex_);
  Active_ = false;
  DelivererWakes_.wait(lock, [&] { return Busy_ == 0; });
  for (TSlot& slot : Slots_) slot.State = TSlotState::Free;
  Batcher_ = nullptr;
  Bytes_ = 0;
}

int32_t TScanRing::Scan(TInputStream& input, const TGameSink& sink, const TGameSink* ahead) {
  TLineBatcher batcher(input, BatchBytes_);
  TDelivery delivery{sink, ahead, 0, 0, {}};
  TScanBatch& first = Slots_[0].Batch;
  ResetBatch(first);
  ReadLineBatch(batcher, first.Lines);
  if (first.Lines.Last) {
    // An input of one batch, on this thread alone: handing it on would cost more than it gains.
    ScanBatch(first, GamesAhead_);
    DeliverBatch(first, delivery);
    TrimLineBatch(first.Lines, BatchBytes_);
    return delivery.Count;
  }
  const TInputGuard guard{*this};
  StartInput(batcher, first);
  return DeliverInOrder(delivery);
}

namespace {

// Without workers but with a hint to tell: the batches read, their games read ahead and delivered
// on this thread alone, as a ring of one slot would, so that the hint comes early.
int32_t ScanInBatches(TInputStream& input, const TGameSink& sink, const TGameSink* ahead,
                      size_t batchBytes) {
  TLineBatcher batcher(input, batchBytes);
  TDelivery delivery{sink, ahead, 0, 0, {}};
  TScanBatch batch;
  const size_t gamesAhead = std::max<size_t>(1, batcher.BatchBytes / sizeof(TGameRead));
  for (;;) {
    ResetBatch(batch);
    ReadLineBatch(batcher, batch.Lines);
    ScanBatch(batch, gamesAhead);
    if (DeliverBatch(batch, delivery)) return delivery.Count;
    TrimLineBatch(batch.Lines, batcher.BatchBytes);
  }
}

}  // namespace

TParallelScan::TParallelScan(unsigned jobs, size_t batchBytes)
    : BatchBytes_(std::max<size_t>(1, batchBytes)) {
  if (jobs <= 1) return;
  Ring_ = std::make_unique<TScanRing>(jobs, batchBytes);
  Ring_->StartWorkers();
  if (Ring_->Workers() == 0) Ring_.reset();  // not one thread: the plain scan
}

TParallelScan::~TParallelScan() = default;

int32_t TParallelScan::Scan(TInputStream& input, const TGameSink& sink, const TGameSink* ahead) {
  if (Ring_) return Ring_->Scan(input, sink, ahead);
  if (ahead) return ScanInBatches(input, sink, ahead, BatchBytes_);
  return ScanGgfInput(input, sink);
}

unsigned TParallelScan::Workers() const { return Ring_ ? Ring_->Workers() : 0; }

int32_t ScanGgfInputParallel(TInputStream& input, const TGameSink& sink, unsigned jobs,
                             size_t batchBytes) {
  TParallelScan scan(jobs, batchBytes);
  return scan.Scan(input, sink);
}

}  // namespace wthorize
