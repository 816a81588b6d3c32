#include "ggf/parallel_scan.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "ggf/line_batch.h"
#include "ggf/long_line.h"
#include "ggf/scan.h"

namespace wthorize {

namespace {

// Memory of the batches in flight (their lines and room for the games read ahead of them)
// beyond which the reader waits: reached only with lines far longer than a batch.
constexpr size_t BytesInFlight = size_t{32} << 20;
constexpr size_t MostBatches = 64;
constexpr size_t BatchesBeforeThreads = 3;
// How many games before the sink gets a game the `ahead` hint is given it.
constexpr size_t AheadGames = 8;

struct TScanBatch {
  TLineBatch Lines;
  TBatchProgress Progress;
  std::vector<TGameRead> Games;  // read ahead by a worker, at most GamesAhead
  std::exception_ptr Failure;    // a worker's: memory ran out
  size_t Charged = 0;            // what the batch counts in Bytes while in flight
  bool Done = false;             // its games are read ahead (some may be left for the commit)
};

// A queue of batches with room for every batch there can be: handing a batch on never
// allocates, so it cannot fail halfway.
struct TBatchQueue {
  std::vector<TScanBatch*> Items;
  size_t Head = 0;
  size_t Count = 0;

  explicit TBatchQueue(size_t capacity) : Items(capacity) {}
  bool Empty() const { return Count == 0; }
  TScanBatch* Front() const { return Items[Head]; }
  void Push(TScanBatch* batch) {
    Items[(Head + Count) % Items.size()] = batch;
    ++Count;
  }
  TScanBatch* Pop() {
    TScanBatch* batch = Items[Head];
    Head = (Head + 1) % Items.size();
    --Count;
    return batch;
  }
};

// Everything the threads share; guarded by Mutex, except what a batch holds while one thread
// alone has it (the reader filling it, a worker reading its games, the commit).
struct TScanPipeline {
  TLineBatcher& Batcher;
  const size_t BatchBytes;
  // Games read ahead of a batch, the rest at its commit: as many as take up a batch's size, so
  // that a batch of many tiny games (or a line of thousands) holds no more. Not more for a long
  // line, as memory freed by the workers' threads tends to stay with the process.
  const size_t GamesAhead;
  const unsigned Workers;  // the most worker threads there may be
  size_t BatchLimit;

  std::mutex Mutex;
  std::condition_variable ReaderWakes;  // a batch was given back, or stop
  std::condition_variable WorkerWakes;  // a batch to read, the end of the input, or stop
  std::condition_variable CommitWakes;  // the next batch in order is done, or handed on
  std::vector<std::unique_ptr<TScanBatch>> Batches;  // every batch made, made as needed
  std::vector<TScanBatch*> Free;
  TBatchQueue Unread;   // batches whose games no thread has started on, in input order
  TBatchQueue InOrder;  // batches not yet committed, in input order
  size_t Bytes = 0;
  unsigned Started = 0;  // worker threads started (or being started)
  unsigned Idle = 0;     // worker threads waiting for a batch
  bool ReadingEnded = false;
  bool Stop = false;

  std::thread Reader;
  // Started by the reader alone and joined after it; reserved, so that it never moves.
  std::vector<std::thread> WorkerThreads;

  TScanPipeline(TLineBatcher& batcher, unsigned jobs, size_t batchBytes)
      : Batcher(batcher),
        BatchBytes(batchBytes),
        GamesAhead(std::max<size_t>(1, batchBytes / sizeof(TGameRead))),
        Workers(jobs),
        BatchLimit(std::min<size_t>(MostBatches, 2 * size_t{jobs} + 2)),
        Unread(BatchLimit),
        InOrder(BatchLimit) {
    Batches.reserve(BatchLimit);
    Free.reserve(BatchLimit);
    WorkerThreads.reserve(Workers);
  }
  TScanPipeline(const TScanPipeline&) = delete;
  TScanPipeline& operator=(const TScanPipeline&) = delete;

  ~TScanPipeline() {
    {
      std::lock_guard lock(Mutex);
      Stop = true;
    }
    ReaderWakes.notify_all();
    WorkerWakes.notify_all();
    if (Reader.joinable()) Reader.join();
    for (std::thread& worker : WorkerThreads) worker.join();
  }
};

// Reads the games of a batch ahead of its commit, up to `limit`.
void ReadAhead(TScanBatch& batch, size_t limit) noexcept {
  try {
    batch.Games.clear();
    if (batch.Lines.Piece) return;  // cut at its commit, in order with the other pieces
    batch.Games.reserve(limit);     // the only allocation: below, nothing can throw
    ReadBatchGames(batch.Progress, batch.Lines.Text(), [&](const TGameRead& read) {
      batch.Games.push_back(read);
      return batch.Games.size() < limit;
    });
  } catch (...) {
    batch.Failure = std::current_exception();
  }
}

// The games read ahead handed to the sink in order, each given to `ahead` (when there is one)
// AheadGames games before.
template <typename Commit>
void SinkGamesAhead(std::vector<TGameRead>& games, const TGameSink* ahead, Commit&& commit) {
  const size_t count = games.size();
  if (ahead)
    for (size_t i = 0; i < count && i < AheadGames; ++i) (*ahead)(games[i]);
  for (size_t i = 0; i < count; ++i) {
    if (ahead && i + AheadGames < count) (*ahead)(games[i + AheadGames]);
    commit(games[i]);
  }
}

// The effects of one batch, in order: the games read ahead, the rest read now, then the failure
// that ended the input after its lines; for a piece of a long line, the games it closes.
// Returns whether the input ends with it.
bool CommitBatch(TScanBatch& batch, const TGameSink& sink, const TGameSink* ahead,
                 int32_t& count, uint64_t& linesBefore, TLongLineCutter& longLine) {
  if (batch.Lines.Piece) {
    if (batch.Lines.FirstPiece) ++linesBefore;  // the long line is counted at its first piece
    TGameRead read;
    const auto onText = [&](std::string_view text, bool shortened) {
      ReadGameText(text, linesBefore, read);
      read.TextShortened = shortened;
      sink(read);
      if (read.Replay.Complete) ++count;
    };
    FeedLongLine(longLine, batch.Lines.Text(), onText);
    if (batch.Lines.EndsLine) EndLongLine(longLine, onText);
  } else {
    const uint64_t first = linesBefore;
    auto commit = [&](TGameRead& read) {
      read.Line += first;
      sink(read);
      if (read.Replay.Complete) ++count;
      return true;
    };
    SinkGamesAhead(batch.Games, ahead, commit);
    if (batch.Failure) std::rethrow_exception(batch.Failure);
    ReadBatchGames(batch.Progress, batch.Lines.Text(), commit);
    linesBefore += batch.Progress.Lines;
  }
  if (batch.Lines.Failure) std::rethrow_exception(batch.Lines.Failure);
  return batch.Lines.Last;
}

void ResetBatch(TScanBatch& batch) {
  batch.Progress = TBatchProgress();
  batch.Games.clear();
  batch.Failure = nullptr;
  batch.Done = false;
}

// A batch to fill, under the lock: a free one, or a new one while there may be more.
TScanBatch* TakeFreeBatch(TScanPipeline& pipeline) {
  if (pipeline.Free.empty() && pipeline.Batches.size() < pipeline.BatchLimit) {
    try {
      pipeline.Batches.push_back(std::make_unique<TScanBatch>());
      pipeline.Free.push_back(pipeline.Batches.back().get());
    } catch (const std::bad_alloc&) {
      pipeline.BatchLimit = pipeline.Batches.size();  // go on with the batches there are
    }
  }
  if (pipeline.Free.empty()) return nullptr;
  TScanBatch* batch = pipeline.Free.back();
  pipeline.Free.pop_back();
  return batch;
}

// Hands a batch just filled on, under the lock.
void HandOn(TScanPipeline& pipeline, TScanBatch& batch) {
  batch.Charged = batch.Lines.Bytes.capacity() + pipeline.GamesAhead * sizeof(TGameRead);
  pipeline.Bytes += batch.Charged;
  pipeline.Unread.Push(&batch);
  pipeline.InOrder.Push(&batch);
  if (batch.Lines.Last) pipeline.ReadingEnded = true;
}

// A worker counts as idle from its start (WantsWorker) whenever it holds no batch.
void RunWorker(TScanPipeline& pipeline) noexcept {
  std::unique_lock lock(pipeline.Mutex);
  for (;;) {
    pipeline.WorkerWakes.wait(
        lock, [&] { return pipeline.Stop || !pipeline.Unread.Empty() || pipeline.ReadingEnded; });
    if (pipeline.Stop || pipeline.Unread.Empty()) return;
    TScanBatch* batch = pipeline.Unread.Pop();
    --pipeline.Idle;
    lock.unlock();
    ReadAhead(*batch, pipeline.GamesAhead);
    lock.lock();
    ++pipeline.Idle;
    batch->Done = true;
    if (batch == pipeline.InOrder.Front()) pipeline.CommitWakes.notify_one();
  }
}

// Whether a batch waits that no idle worker will take and another worker may be started, under
// the lock; counts it as started. Workers are started as batches wait for them, so that an input
// of a few batches starts a few threads, not one per job.
bool WantsWorker(TScanPipeline& pipeline) {
  if (pipeline.Unread.Count <= pipeline.Idle || pipeline.Started >= pipeline.Workers) return false;
  ++pipeline.Started;
  ++pipeline.Idle;
  return true;
}

// A thread that cannot be started leaves the work to the others (or to the calling thread).
void StartWorker(TScanPipeline& pipeline) noexcept {
  try {
    pipeline.WorkerThreads.emplace_back(RunWorker, std::ref(pipeline));
  } catch (const std::system_error&) {
    {
      std::lock_guard lock(pipeline.Mutex);
      --pipeline.Started;
      --pipeline.Idle;
    }
    pipeline.CommitWakes.notify_one();  // with no worker at all, the commit reads the games
  }
}

void RunReader(TScanPipeline& pipeline) noexcept {
  bool first = false;  // the calling thread's batch waits for a worker
  {
    std::lock_guard lock(pipeline.Mutex);
    first = WantsWorker(pipeline);
  }
  if (first) StartWorker(pipeline);
  for (;;) {
    TScanBatch* batch = nullptr;
    {
      std::unique_lock lock(pipeline.Mutex);
      for (;;) {
        if (pipeline.Stop) return;
        if (pipeline.Bytes < BytesInFlight && (batch = TakeFreeBatch(pipeline))) break;
        pipeline.ReaderWakes.wait(lock);
      }
    }
    ResetBatch(*batch);
    ReadLineBatch(pipeline.Batcher, batch->Lines);
    const bool last = batch->Lines.Last;
    bool another = false;
    {
      std::lock_guard lock(pipeline.Mutex);
      HandOn(pipeline, *batch);
      another = WantsWorker(pipeline);
    }
    if (another) StartWorker(pipeline);
    if (last) {
      pipeline.WorkerWakes.notify_all();
    } else {
      pipeline.WorkerWakes.notify_one();
    }
    pipeline.CommitWakes.notify_one();
    if (last) return;
  }
}

// Starts the reader after `first`, the batch read on the calling thread; the reader starts the
// workers. False when the reader could not be started.
bool StartThreads(TScanPipeline& pipeline, TScanBatch& first) {
  HandOn(pipeline, first);
  try {
    pipeline.Reader = std::thread(RunReader, std::ref(pipeline));
  } catch (const std::system_error&) {
    pipeline.Unread.Pop();
    pipeline.InOrder.Pop();
    pipeline.Bytes = 0;
    pipeline.ReadingEnded = false;
    return false;
  }
  return true;
}

// The calling thread's part: commits the batches in order (and reads their games itself when
// there is no worker).
int32_t CommitInOrder(TScanPipeline& pipeline, const TGameSink& sink, const TGameSink* ahead,
                      int32_t count, uint64_t linesBefore, TLongLineCutter& longLine) {
  std::unique_lock lock(pipeline.Mutex);
  for (;;) {
    if (!pipeline.InOrder.Empty() && pipeline.InOrder.Front()->Done) {
      TScanBatch* batch = pipeline.InOrder.Pop();
      lock.unlock();
      const bool last = CommitBatch(*batch, sink, ahead, count, linesBefore, longLine);
      TrimLineBatch(batch->Lines, pipeline.BatchBytes);
      lock.lock();
      pipeline.Bytes -= batch->Charged;
      pipeline.Free.push_back(batch);
      if (last) return count;
      pipeline.ReaderWakes.notify_one();
      continue;
    }
    if (pipeline.Started == 0 && !pipeline.Unread.Empty()) {
      TScanBatch* batch = pipeline.Unread.Pop();
      lock.unlock();
      ReadAhead(*batch, pipeline.GamesAhead);
      lock.lock();
      batch->Done = true;
      continue;
    }
    pipeline.CommitWakes.wait(lock);
  }
}

}  // namespace

int32_t ScanGgfInputParallel(TInputStream& input, const TGameSink& sink, unsigned jobs,
                             size_t batchBytes, const TGameSink* ahead) {
  if (jobs <= 1 && !ahead) return ScanGgfInput(input, sink);
  TLineBatcher batcher(input, std::max<size_t>(1, batchBytes));
  TScanPipeline pipeline(batcher, jobs, batcher.BatchBytes);
  TScanBatch* batch = TakeFreeBatch(pipeline);
  if (!batch) throw std::bad_alloc();
  int32_t count = 0;
  uint64_t linesBefore = 0;
  TLongLineCutter longLine;
  bool threads = jobs > 1;
  // The first batches on this thread alone: an input of a few batches gains less from threads
  // than it costs to start them.
  for (size_t read = 1;; ++read) {
    ReadLineBatch(batcher, batch->Lines);
    if (read > BatchesBeforeThreads && !batch->Lines.Last && threads) {
      if (StartThreads(pipeline, *batch))
        return CommitInOrder(pipeline, sink, ahead, count, linesBefore, longLine);
      threads = false;  // not even the reader: all on this thread
    }
    // With a hint to give, the games are read ahead here too, so that it can be given early.
    if (ahead) ReadAhead(*batch, pipeline.GamesAhead);
    if (CommitBatch(*batch, sink, ahead, count, linesBefore, longLine)) return count;
    ResetBatch(*batch);
  }
}

}  // namespace wthorize
