#include "run/theoretical.h"

#include <system_error>

#include "io/stop_request.h"
#include "run/position_key.h"
#include "wthor/layout.h"

namespace wthorize {

TSolvingStage::TSolvingStage(unsigned jobs, TSolveCache* cache, TProgress* progress,
                             TRecordSink write)
    : Jobs_(jobs < 1 ? 1 : jobs),
      Cache_(cache),
      Progress_(progress),
      Write_(std::move(write)),
      // Enough records waiting behind a slow position to keep every thread busy (a few hundred
      // bytes each).
      WindowLimit_(std::max<size_t>(size_t{1} << 14, size_t{1024} * Jobs_)) {}

TSolvingStage::~TSolvingStage() {
  StopWorkers();
  // Every score solved so far is exact, whatever stopped the run: keep it.
  if (!Cache_) return;
  try {
    for (const TPending& pending : Window_)
      if (pending.Store && pending.Task->Done && !pending.Task->Error)
        Cache_->Add(pending.Task->Key, pending.Task->Score);
    Cache_->Commit();
  } catch (...) {
    // The run is ending with the failure that brought it here; the cache keeps its last batch.
  }
}

void TSolvingStage::StopWorkers() noexcept {
  {
    std::lock_guard<std::mutex> lock(Mutex_);
    Stopping_ = true;
    Queue_.clear();
  }
  Cancel_.store(true, std::memory_order_relaxed);
  WorkReady_.notify_all();
  for (std::thread& worker : Workers_) worker.join();
  Workers_.clear();
}

void TSolvingStage::AddRecord(const TWthorGameRecord& record, TByteSink* file,
                              const TRecordOrigin& origin, const TPosition& position, TSide mover) {
  TPending pending;
  pending.Record = record;
  pending.File = file;
  pending.Origin = origin;
  pending.Mover = mover;
  Add(std::move(pending), position);
}

void TSolvingStage::AddReady(const TWthorGameRecord& record, TByteSink* file,
                             const TRecordOrigin& origin) {
  TPending pending;
  pending.Record = record;
  pending.File = file;
  pending.Origin = origin;
  Add(std::move(pending), std::nullopt);
}

void TSolvingStage::AddPosition(const TPosition& position) { Add(TPending{}, position); }

void TSolvingStage::AddStep(TStep step) {
  TPending pending;
  pending.Step = std::move(step);
  Add(std::move(pending), std::nullopt);
}

void TSolvingStage::Add(TPending pending, const std::optional<TPosition>& position) {
  if (position) {
    ++Counts_.Positions;
    if (Progress_) ++Progress_->PositionsAdded;
    pending.Task = TaskOf(*position, pending.Store);
  }
  Window_.push_back(std::move(pending));
  WriteReady(WindowLimit_);
}

// The task of `position`: one of this run's, one found in the cache, or a new one, started;
// `store` tells whether it is new (its score then goes into the cache).
std::shared_ptr<TSolvingStage::TTask> TSolvingStage::TaskOf(const TPosition& position, bool& store) {
  const TCacheKey key = CanonicalKey(position);
  if (const auto flight = InFlight_.find(key); flight != InFlight_.end()) {
    // Whether the first of a repeated position has left the window yet depends on the threads'
    // timing; counted as found in the cache, as it is once the first is stored there (always
    // with one job), the counts are the same for every number of jobs.
    if (Cache_) ++Counts_.Cached;
    return flight->second;
  }
  auto task = std::make_shared<TTask>();
  task->Key = key;
  std::optional<int> known;
  if (const auto solved = Solved_.find(key); solved != Solved_.end()) {
    known = solved->second;
  } else if (Cache_ && (known = Cache_->Find(key))) {
    ++Counts_.Cached;
  }
  if (known) {
    task->Done = true;
    task->Score = *known;
    return task;
  }
  ++Counts_.Solved;
  task->Position = position;
  store = true;
  InFlight_.emplace(key, task);
  Solve(task);
  return task;
}

// On a worker when there are jobs, else here and now.
void TSolvingStage::Solve(const std::shared_ptr<TTask>& task) {
  if (Jobs_ > 1 && Workers_.size() < Jobs_) StartWorker();
  if (Jobs_ <= 1) {
    if (!Solver_) {
      Solver_.emplace();
      Solver_->SetStop(&StopRequested);
    }
    try {
      task->Score = Solver_->Solve(task->Position).Score;
    } catch (const TSolveStopped&) {
      // The flag is set after the signal's number: read again with acquire, it shows the number.
      (void)StopRequested.load(std::memory_order_acquire);
      throw RunStopped(StopSignal.load(std::memory_order_relaxed));
    }
    task->Done = true;
    return;
  }
  {
    std::lock_guard<std::mutex> lock(Mutex_);
    Queue_.push_back(task);
  }
  WorkReady_.notify_one();
}

void TSolvingStage::StartWorker() {
  try {
    Workers_.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
    if (Workers_.empty()) Jobs_ = 1;  // no thread to be had: solve here
  }
}

void TSolvingStage::Drain() { WriteReady(0); }

// Takes out of the window, in order, what is ready while more than `keep` entries wait.
void TSolvingStage::WriteReady(size_t keep) {
  while (!Window_.empty()) {
    TPending& head = Window_.front();
    if (head.Task) {
      {
        std::lock_guard<std::mutex> lock(Mutex_);
        if (!head.Task->Done && Window_.size() <= keep) return;
      }
      WaitFor(*head.Task);
    }
    // Taken out first: a step or a write that fails does not run again while unwinding.
    TPending pending = std::move(head);
    Window_.pop_front();
    Finish(pending);
  }
}

void TSolvingStage::WaitFor(const TTask& task) {
  std::unique_lock<std::mutex> lock(Mutex_);
  while (!TaskDone_.wait_for(lock, std::chrono::milliseconds(100), [&] { return task.Done; })) {
    lock.unlock();
    ThrowIfStopped();
    if (Progress_) TickProgress(*Progress_);
    // A slow position does not hold the scores solved before it out of the file.
    if (Cache_) Cache_->CommitIfDue();
    lock.lock();
  }
  if (task.Error) std::rethrow_exception(task.Error);
}

// A pending entry whose turn has come, its task done: its score kept, its record written, its
// step run.
void TSolvingStage::Finish(TPending& pending) {
  if (const std::shared_ptr<TTask>& task = pending.Task) {
    if (pending.Store) {
      if (Cache_)
        Cache_->Add(task->Key, task->Score);
      else
        Solved_.emplace(task->Key, static_cast<int8_t>(task->Score));
      InFlight_.erase(task->Key);
      if (Progress_) ++Progress_->PositionsSolved;
    }
    if (pending.Record)
      (*pending.Record)[RecordTheoreticalScore] = BlackScoreOf(task->Score, pending.Mover);
    if (Progress_) ++Progress_->PositionsDone;
  }
  if (pending.Record) Write_(*pending.Record, *pending.File, pending.Origin);
  if (pending.Step) pending.Step();
}

void TSolvingStage::Work() {
  std::optional<TEndgameSolver> solver;
  for (;;) {
    std::shared_ptr<TTask> task;
    {
      std::unique_lock<std::mutex> lock(Mutex_);
      WorkReady_.wait(lock, [&] { return Stopping_ || !Queue_.empty(); });
      if (Stopping_) return;
      task = std::move(Queue_.front());
      Queue_.pop_front();
    }
    int score = 0;
    std::exception_ptr error;
    try {
      if (!solver) {
        solver.emplace();
        solver->SetStop(&Cancel_);
      }
      score = solver->Solve(task->Position).Score;
    } catch (const TSolveStopped&) {
      return;  // the stage is going: the task is given up
    } catch (...) {
      error = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(Mutex_);
      task->Score = score;
      task->Error = error;
      task->Done = true;
    }
    TaskDone_.notify_all();
  }
}

}  // namespace wthorize
