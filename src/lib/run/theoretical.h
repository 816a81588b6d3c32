// The solving stage: records whose theoretical score needs a solve wait in an ordered window
// while a pool of threads solves their positions, and leave it strictly in input order, so that
// what is written does not depend on the number of threads. The window runs on across the ends
// of inputs: what an input's end does with its records (flushing them, a line of the report)
// is a step in the window, run when the input's last record has left it, so that many small
// inputs keep every thread as busy as one large one.
//
// A position is looked up first in the positions solved or being solved in this run, then in the
// solve cache (when there is one); only a position found in neither is solved. Solved scores go
// into the cache in input order, as their records leave the window. With one job the positions
// are solved on the calling thread as they come, no thread started.
//
// Every call is made on one thread (the run's). A failure of a worker (memory) surfaces on that
// thread when its record's turn comes. A stop asked for by a signal (io/stop_request.h) throws
// RunStopped on that thread within a tenth of a second, also from the middle of a solve made
// there. Destroying the stage stops the threads at once (the positions being solved are given
// up, their solves abandoned within a millisecond) and stores every score already solved in the
// cache, so that a run that stops for any reason keeps its work and solves only the rest when
// it is started again.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "othello/types.h"
#include "run/progress.h"
#include "solve/endgame.h"
#include "io/files.h"
#include "solve_cache/solve_cache.h"
#include "wthor/game_database.h"

namespace wthorize {

struct TCacheKeyHash {
  size_t operator()(const TCacheKey& key) const {
    return static_cast<size_t>(key.Mover * 0x9E3779B97F4A7C15u ^ key.Opponent);
  }
};

// Where a record was met, for a failure to write it: its input, and the games of that input
// whose moves no symmetry turned to f5, up to it.
struct TRecordOrigin {
  size_t Input = 0;
  int32_t Unturned = 0;
};

struct TSolveCounts {
  uint64_t Positions = 0;  // positions asked for
  uint64_t Solved = 0;     // of them, solved by this run
  uint64_t Cached = 0;     // with a cache, the rest: found there or repeating one solved here
};

class TSolvingStage {
 public:
  // Writes a record into the file it was given for; `origin` is what it was given with.
  using TRecordSink =
      std::function<void(const TWthorGameRecord&, TByteSink&, const TRecordOrigin&)>;
  using TStep = std::function<void()>;

  // `cache` and `progress` may be null; `write` receives the records in order.
  TSolvingStage(unsigned jobs, TSolveCache* cache, TProgress* progress, TRecordSink write);
  ~TSolvingStage();
  TSolvingStage(const TSolvingStage&) = delete;
  TSolvingStage& operator=(const TSolvingStage&) = delete;

  // A record whose theoretical score byte is Black's score after perfect play from `position`
  // (the side to move being `mover`).
  void AddRecord(const TWthorGameRecord& record, TByteSink* file, const TRecordOrigin& origin,
                 const TPosition& position, TSide mover);
  // A record that is complete as it is; it still waits for the records before it.
  void AddReady(const TWthorGameRecord& record, TByteSink* file, const TRecordOrigin& origin);
  // A position to solve and keep in the cache, with no record.
  void AddPosition(const TPosition& position);
  // `step` runs on the calling thread once everything added before it has left the window.
  void AddStep(TStep step);
  // Waits for every position asked for, writes every record and runs every step.
  void Drain();

  const TSolveCounts& Counts() const { return Counts_; }

 private:
  struct TTask {
    TCacheKey Key;
    TPosition Position;
    bool Done = false;  // under the stage's mutex
    int Score = 0;
    std::exception_ptr Error;
  };
  struct TPending {
    std::optional<TWthorGameRecord> Record;
    TByteSink* File = nullptr;  // where Record goes
    TRecordOrigin Origin;
    TStep Step;
    std::shared_ptr<TTask> Task;  // none: ready as it is
    TSide Mover = TSide::Black;
    bool Store = false;  // the first to ask for a position solved in this run stores it
  };

  void Add(TPending pending, const std::optional<TPosition>& position);
  std::shared_ptr<TTask> TaskOf(const TPosition& position, bool& store);
  void Solve(const std::shared_ptr<TTask>& task);
  void StartWorker();
  void WriteReady(size_t keep);
  void WaitFor(const TTask& task);
  void Finish(TPending& pending);
  void Work();
  void StopWorkers() noexcept;

  unsigned Jobs_;
  TSolveCache* Cache_;
  TProgress* Progress_;
  TRecordSink Write_;
  TSolveCounts Counts_;
  size_t WindowLimit_;
  std::deque<TPending> Window_;
  // Positions asked for in this run: in flight, or solved (without a cache, the run's memory).
  std::unordered_map<TCacheKey, std::shared_ptr<TTask>, TCacheKeyHash> InFlight_;
  std::unordered_map<TCacheKey, int8_t, TCacheKeyHash> Solved_;
  std::optional<TEndgameSolver> Solver_;  // one job: the calling thread's

  std::atomic<bool> Cancel_{false};  // the workers' solves are given up
  std::mutex Mutex_;
  std::condition_variable WorkReady_, TaskDone_;
  std::deque<std::shared_ptr<TTask>> Queue_;
  bool Stopping_ = false;
  std::vector<std::thread> Workers_;
};

}  // namespace wthorize
