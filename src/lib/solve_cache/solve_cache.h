// The solve cache: exact endgame scores that outlive a run, in an SQLite database.
//
// A row is a position (the discs of the side to move and of the other side, as two 64-bit words
// in the bit order of the replay board: a1 = bit 0, h8 = bit 63), the exact score for the side
// to move after perfect play (empties to the winner: even, -64..64) and a seal of the two
// (SolveCacheSeal). A score depends on the position alone, so one cache serves every depth and
// every archive.
//
// Opening checks the file before anything is read: its application id and schema version, the
// exact schema, and SQLite's quick_check. A file that fails any of them (damaged, foreign, of a
// later version) ends the run with a clear failure: a score is never read from it. A missing or
// empty file becomes a new cache when it may be written. A score read back is checked again
// (a valid position, an even score in range, its seal).
//
// Scores added are written in batches, each one SQLite transaction: a run that is stopped at any
// moment leaves the cache as of its last committed batch, and a run that fails commits what it
// had (the scores are exact whatever stopped the run). Failures throw RunFailure (io/failure.h).
// One connection per object, used on one thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace wthorize {

struct TCacheKey {
  uint64_t Mover = 0;
  uint64_t Opponent = 0;
  friend bool operator==(const TCacheKey&, const TCacheKey&) = default;
};

enum class TCacheAccess : uint8_t { ReadWrite, ReadOnly };

// The application id ("WTHC") and the schema version that a cache file carries.
inline constexpr int32_t SolveCacheApplicationId = 0x57544843;
inline constexpr int32_t SolveCacheVersion = 2;

// Scores written per transaction at most, and the longest a solved score waits for its commit.
inline constexpr uint64_t SolveCacheBatch = 4096;
inline constexpr std::chrono::seconds SolveCacheBatchTime{2};

class TSolveCache {
 public:
  // Opens (ReadWrite: creates when missing) and checks the cache file `path`.
  TSolveCache(const std::string& path, TCacheAccess access);
  // Commits the batch in progress; a failure to do so is not reported (the batch is lost, the
  // file stays consistent).
  ~TSolveCache();
  TSolveCache(const TSolveCache&) = delete;
  TSolveCache& operator=(const TSolveCache&) = delete;

  // The score stored for `key`, if any.
  std::optional<int> Find(const TCacheKey& key);
  // Stores the score of `key`; true when it was new. A different score already stored for it is
  // a failure (one of the two is wrong). Commits the batch when it is full or old enough.
  bool Add(const TCacheKey& key, int score);
  // Commits the batch in progress.
  void Commit();
  // Commits the batch in progress when it is full or old enough (for a caller that waits).
  void CommitIfDue();
  // Rows stored.
  uint64_t Count();

  const std::string& Path() const { return Path_; }

  // Calls `visit` for every row, in key order; each is checked as Find checks it.
  template <typename Visit>
  void ForEach(Visit&& visit) {
    StartScan();
    TCacheKey key;
    int score = 0;
    while (NextRow(key, score)) visit(key, score);
  }

 private:
  void Check(TCacheAccess access);
  std::vector<std::string> Column(const char* sql);
  void CreateSchema();
  void Execute(const char* sql);
  [[noreturn]] void Fail(const std::string& message) const;
  void StartScan();
  bool NextRow(TCacheKey& key, int& score);

  std::string Path_;
  sqlite3* Db_ = nullptr;
  sqlite3_stmt* Find_ = nullptr;
  sqlite3_stmt* Insert_ = nullptr;
  sqlite3_stmt* Scan_ = nullptr;
  bool InBatch_ = false;
  uint64_t BatchRows_ = 0;
  std::chrono::steady_clock::time_point BatchStart_;
};

// A score as a cache may hold it: even, -64..64.
constexpr bool IsExactScore(int score) { return score >= -64 && score <= 64 && score % 2 == 0; }

// The seal stored beside a score: a fixed 64-bit hash of the position and its score, the same in
// every version of this schema, so that a value changed inside a sound page (which SQLite's
// checks do not see) is refused when read rather than taken for a score.
int64_t SolveCacheSeal(const TCacheKey& key, int score);

// The place that failures of the cache `path` are reported under.
std::string SolveCacheWhere(const std::string& path);

}  // namespace wthorize
