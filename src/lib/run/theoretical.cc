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
  WorkReady_.notify_all();
  for (std::thread& worker : Workers_) worker.join();
  Workers_.clear();
}

void TSolvingStage::AddRecord(const TWthorGameRecord& record, TOutputFile* file,
                              const TPosition& position, TSide mover) {
  TPending pending;
  pending.Record = record;
  pending.File = file;
  pending.Mover = mover;
  Add(std::move(pending), position);
}

void TSolvingStage::AddReady(const TWthorGameRecord& record, TOutputFile* file) {
  TPending pending;
  pending.Record = record;
  pending.File = file;
  Add(std::move(pending), std::nullopt);
}

void TSolvingStage::AddPosition(const TPosition& position) { Add(TPending{}, position); }

void TSolvingStage::Add(TPending pending, const std::optional<TPosition>& position) {
  if (position) {
    ++Counts_.Positions;
    if (Progress_) ++Progress_->PositionsAdded;
    const TCacheKey key = CanonicalKey(*position);
    const auto known = [&](int score) {
      auto task = std::make_shared<TTask>();
      task->Key = key;
      task->Done = true;
      task->Score = score;
      return task;
    };
    std::optional<int> cached;
    if (const auto flight = InFlight_.find(key); flight != InFlight_.end()) {
      pending.Task = flight->second;
    } else if (const auto solved = Solved_.find(key); solved != Solved_.end()) {
      pending.Task = known(solved->second);
    } else if (Cache_ && (cached = Cache_->Find(key))) {
      ++Counts_.Cached;
      pending.Task = known(*cached);
    } else {
      ++Counts_.Solved;
      auto task = std::make_shared<TTask>();
      task->Key = key;
      task->Position = *position;
      pending.Task = task;
      pending.Store = true;
      InFlight_.emplace(key, task);
      if (Jobs_ > 1 && Workers_.size() < Jobs_) {
        try {
          Workers_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
          if (Workers_.empty()) Jobs_ = 1;  // no thread to be had: solve here
        }
      }
      if (Jobs_ > 1) {
        {
          std::lock_guard<std::mutex> lock(Mutex_);
          Queue_.push_back(task);
        }
        WorkReady_.notify_one();
      } else {
        if (!Solver_) Solver_.emplace();
        task->Score = Solver_->Solve(task->Position).Score;
        task->Done = true;
      }
    }
  }
  Window_.push_back(std::move(pending));
  WriteReady(WindowLimit_);
}

void TSolvingStage::Drain() { WriteReady(0); }

void TSolvingStage::WriteReady(size_t keep) {
  while (!Window_.empty()) {
    TPending& head = Window_.front();
    if (head.Task) {
      std::unique_lock<std::mutex> lock(Mutex_);
      if (!head.Task->Done) {
        if (Window_.size() <= keep) return;
        while (!TaskDone_.wait_for(lock, std::chrono::milliseconds(100),
                                   [&] { return head.Task->Done; })) {
          lock.unlock();
          ThrowIfStopped();
          if (Progress_) TickProgress(*Progress_);
          // A slow position does not hold the scores solved before it out of the file.
          if (Cache_) Cache_->CommitIfDue();
          lock.lock();
        }
      }
      lock.unlock();
      if (head.Task->Error) std::rethrow_exception(head.Task->Error);
      if (head.Store) {
        if (Cache_)
          Cache_->Add(head.Task->Key, head.Task->Score);
        else
          Solved_.emplace(head.Task->Key, static_cast<int8_t>(head.Task->Score));
        InFlight_.erase(head.Task->Key);
        if (Progress_) ++Progress_->PositionsSolved;
      }
      if (head.Record)
        (*head.Record)[RecordTheoreticalScore] = BlackScoreOf(head.Task->Score, head.Mover);
    }
    if (head.Record) Write_(*head.Record, *head.File);
    if (Progress_ && head.Task) ++Progress_->PositionsDone;
    Window_.pop_front();
  }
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
      if (!solver) solver.emplace();
      score = solver->Solve(task->Position).Score;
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
