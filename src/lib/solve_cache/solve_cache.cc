/*
 * Keeps exact scores by position in one SQLite table, where each row carries a hash of its key and
 * score that is checked whenever the row is read back. Opening either creates the table or
 * verifies the file before any statement on it is prepared. Writes gather in a transaction that
 * the first Add opens and that ends by row count, by age, by Commit or in the destructor. A scan
 * runs through one shared statement, so StartScan has to come before NextRow.
 */
#include "solve_cache/solve_cache.h"

#include <sqlite3.h>

#include <bit>
#include <functional>
#include <vector>

#include "io/failure.h"

namespace wthorize {

namespace {

// The one table. Keys are the two 64-bit words as SQLite's signed integers (the same bits).
constexpr const char* SchemaSql =
    "CREATE TABLE solved(mover INTEGER NOT NULL, opponent INTEGER NOT NULL, score INTEGER NOT "
    "NULL CHECK (score BETWEEN -64 AND 64 AND score % 2 = 0), seal INTEGER NOT NULL, PRIMARY KEY "
    "(mover, opponent)) "
    "WITHOUT ROWID";

int64_t Stored(uint64_t word) { return std::bit_cast<int64_t>(word); }
uint64_t Loaded(int64_t value) { return std::bit_cast<uint64_t>(value); }

// No square can hold a disc of both sides; the empty board passes.
bool IsValidKey(const TCacheKey& key) { return (key.Mover & key.Opponent) == 0; }

// Each step can be undone (xor with a right shift, multiplication by an odd number), so different
// inputs always give different outputs.
uint64_t Mixed(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

}  // namespace

// The score is shifted from -64..64 to 0..128, so -64 enters as 0 and 10 as 74. For one key, two
// different scores never share a seal. Changing anything here makes rows already stored read as
// damaged.
int64_t SolveCacheSeal(const TCacheKey& key, int score) {
  const uint64_t scored = static_cast<uint64_t>(static_cast<int64_t>(score) + 64);
  return Stored(Mixed(Mixed(Mixed(key.Mover ^ 0x57544843u) ^ key.Opponent) ^ scored));
}

namespace {

// The score of a row read back, when its key, its score and its seal agree.
int CheckedScore(const TCacheKey& key, int64_t score, int64_t seal,
                 const std::function<void(const std::string&)>& fail) {
  // The range is tested on the 64-bit value before the cast: 4294967298 would otherwise shrink to
  // 2 and pass. `fail` must throw, as nothing here stops after it.
  if (!IsValidKey(key) || score < -64 || score > 64 || !IsExactScore(static_cast<int>(score)))
    fail("Damaged: a score of " + std::to_string(score));
  if (seal != SolveCacheSeal(key, static_cast<int>(score)))
    fail("Damaged: a row whose seal does not match its position and score");
  return static_cast<int>(score);
}

}  // namespace

std::string SolveCacheWhere(const std::string& path) {
  return "the solve cache " + Quoted(path);
}

TSolveCache::TSolveCache(const std::string& path, TCacheAccess access) : Path_(path) {
  const int flags = access == TCacheAccess::ReadOnly ? SQLITE_OPEN_READONLY
                                                     : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  // No URI names, no mutexes: one connection, one thread.
  const int opened = sqlite3_open_v2(path.c_str(), &Db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  if (opened != SQLITE_OK) {
    // SQLite usually hands back a connection even when opening fails; it holds the message and
    // still has to be closed, so the text is copied first.
    const std::string reason = Db_ ? sqlite3_errmsg(Db_) : sqlite3_errstr(opened);
    sqlite3_close(Db_);
    Db_ = nullptr;
    FailIo(SolveCacheWhere(Path_), "Cannot open it: " + reason);
  }
  try {
    sqlite3_extended_result_codes(Db_, 1);
    sqlite3_busy_timeout(Db_, 10000);  // another process committing its batch
    // SQLite may open a write-protected file read-only although writing was asked for; without
    // this test that would show only at the first write.
    if (access == TCacheAccess::ReadWrite && sqlite3_db_readonly(Db_, "main") == 1)
      Fail("Access denied");
    // Has to precede the prepares below: they name the table that this call creates in a new file.
    Check(access);
    // Insert_ is prepared for ReadWrite only, and Add takes a null Insert_ as the sign of a
    // read-only cache.
    if (sqlite3_prepare_v3(Db_, "SELECT score, seal FROM solved WHERE mover = ?1 AND opponent = ?2", -1,
                           SQLITE_PREPARE_PERSISTENT, &Find_, nullptr) != SQLITE_OK ||
        (access == TCacheAccess::ReadWrite &&
         sqlite3_prepare_v3(Db_,
                            "INSERT INTO solved(mover, opponent, score, seal) VALUES (?1, ?2, ?3, "
                            "?4) "
                            "ON CONFLICT DO NOTHING",
                            -1, SQLITE_PREPARE_PERSISTENT, &Insert_, nullptr) != SQLITE_OK))
      Fail(sqlite3_errmsg(Db_));
  } catch (...) {
    // The destructor does not run when a constructor throws, so the handles are released here.
    sqlite3_finalize(Find_);
    sqlite3_finalize(Insert_);
    sqlite3_close(Db_);
    throw;
  }
}

TSolveCache::~TSolveCache() {
  // The result is ignored because a destructor must not throw; call Commit first to learn of a
  // failure.
  if (InBatch_) sqlite3_exec(Db_, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_finalize(Scan_);
  sqlite3_finalize(Find_);
  sqlite3_finalize(Insert_);
  // A commit that failed leaves its transaction open; closing rolls it back.
  sqlite3_close_v2(Db_);
}

void TSolveCache::Fail(const std::string& message) const { FailIo(SolveCacheWhere(Path_), message); }

void TSolveCache::Execute(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(Db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string reason = error ? error : sqlite3_errmsg(Db_);
    sqlite3_free(error);
    Fail(reason);
  }
}

// The first column of every row of `sql`, as text.
std::vector<std::string> TSolveCache::Column(const char* sql) {
  std::vector<std::string> texts;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(Db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
    const std::string reason = sqlite3_errmsg(Db_);
    sqlite3_finalize(statement);
    Fail("Not a solve cache: " + reason);
  }
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(statement, 0);
    texts.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
  }
  // Copied before finalize, which may replace the connection's message.
  const std::string reason = sqlite3_errmsg(Db_);
  sqlite3_finalize(statement);
  if (step != SQLITE_DONE) Fail("Not a solve cache: " + reason);
  return texts;
}

// One transaction, so a failure midway leaves no half-made cache: the constructor closes the
// connection, which rolls it back.
void TSolveCache::CreateSchema() {
  Execute("BEGIN IMMEDIATE");
  Execute(SchemaSql);
  Execute(("PRAGMA application_id = " + std::to_string(SolveCacheApplicationId)).c_str());
  Execute(("PRAGMA user_version = " + std::to_string(SolveCacheVersion)).c_str());
  Execute("COMMIT");
}

void TSolveCache::Check(TCacheAccess access) {
  const std::vector<std::string> applicationId = Column("PRAGMA application_id");
  const std::vector<std::string> version = Column("PRAGMA user_version");
  const std::vector<std::string> schema =
      Column("SELECT type || ' ' || name || ' ' || coalesce(sql, '') FROM sqlite_schema");
  if (applicationId.size() != 1 || version.size() != 1)
    Fail("Not a solve cache: no application id or version");
  // A file just created, or one of zero length, reads as id 0, version 0 and no tables.
  if (applicationId[0] == "0" && version[0] == "0" && schema.empty()) {
    if (access == TCacheAccess::ReadOnly) Fail("Not a solve cache: an empty database");
    return CreateSchema();
  }
  if (applicationId[0] != std::to_string(SolveCacheApplicationId))
    Fail("Not a solve cache: the database's application id is " + applicationId[0]);
  if (version[0] != std::to_string(SolveCacheVersion))
    Fail("A solve cache of version " + version[0] + ", this program reads version " +
         std::to_string(SolveCacheVersion));
  // SQLite keeps the text of the CREATE statement, so even a changed space in SchemaSql makes
  // existing caches fail here.
  if (schema.size() != 1 || schema[0] != std::string("table solved ") + SchemaSql)
    Fail("Damaged: its tables are not those of a solve cache");
  // Reads through the whole database, so opening takes longer as the cache grows.
  const std::vector<std::string> check = Column("PRAGMA quick_check");
  if (check.empty() || check[0] != "ok")
    Fail("Damaged: " + (check.empty() ? std::string("the check gave no answer") : check[0]));
}

std::optional<int> TSolveCache::Find(const TCacheKey& key) {
  sqlite3_reset(Find_);
  sqlite3_bind_int64(Find_, 1, Stored(key.Mover));
  sqlite3_bind_int64(Find_, 2, Stored(key.Opponent));
  const int step = sqlite3_step(Find_);
  if (step == SQLITE_DONE) return std::nullopt;
  if (step != SQLITE_ROW) Fail(sqlite3_errmsg(Db_));
  // SQLite can hold text in an INTEGER column, and column_int64 would silently convert it.
  if (sqlite3_column_type(Find_, 0) != SQLITE_INTEGER ||
      sqlite3_column_type(Find_, 1) != SQLITE_INTEGER)
    Fail("Damaged: a score that is no number");
  const int score = CheckedScore(key, sqlite3_column_int64(Find_, 0),
                                 sqlite3_column_int64(Find_, 1),
                                 [&](const std::string& message) { Fail(message); });
  // A statement left on its row would keep its read transaction open after the call.
  sqlite3_reset(Find_);
  return score;
}

// Returns true for a new row and false when the same score was already there; a different score
// throws.
bool TSolveCache::Add(const TCacheKey& key, int score) {
  if (!Insert_) Fail("Access denied");
  if (!IsValidKey(key) || !IsExactScore(score))
    Fail("Refused to store a score of " + std::to_string(score) + " for an impossible position");
  if (!InBatch_) {
    // Takes the write lock at once, waiting up to the busy timeout, so a competing writer is met
    // here and not in the middle of the batch.
    Execute("BEGIN IMMEDIATE");
    InBatch_ = true;
    BatchRows_ = 0;
    BatchStart_ = std::chrono::steady_clock::now();
  }
  sqlite3_reset(Insert_);
  sqlite3_bind_int64(Insert_, 1, Stored(key.Mover));
  sqlite3_bind_int64(Insert_, 2, Stored(key.Opponent));
  sqlite3_bind_int(Insert_, 3, score);
  sqlite3_bind_int64(Insert_, 4, SolveCacheSeal(key, score));
  if (sqlite3_step(Insert_) != SQLITE_DONE) Fail(sqlite3_errmsg(Db_));
  sqlite3_reset(Insert_);
  // DO NOTHING covers only a key already present, which leaves the change count at 0; a broken
  // CHECK still fails the step above.
  const bool added = sqlite3_changes(Db_) > 0;
  if (!added) {
    const std::optional<int> stored = Find(key);
    if (stored && *stored != score)
      Fail("Conflict: a position stored with the score " + std::to_string(*stored) +
           " was solved again as " + std::to_string(score));
  }
  // Duplicates count towards the batch too, though they write nothing.
  ++BatchRows_;
  CommitIfDue();
  return added;
}

// Only Add calls this, so an idle batch stays open past its time until the next Add, Commit or the
// destructor.
void TSolveCache::CommitIfDue() {
  if (InBatch_ && (BatchRows_ >= SolveCacheBatch ||
                   std::chrono::steady_clock::now() - BatchStart_ >= SolveCacheBatchTime))
    Commit();
}

void TSolveCache::Commit() {
  if (!InBatch_) return;
  // If this throws, InBatch_ stays true and a later Commit tries again.
  Execute("COMMIT");
  InBatch_ = false;
}

// Includes the rows of this connection's own open batch.
uint64_t TSolveCache::Count() {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(Db_, "SELECT count(*) FROM solved", -1, &statement, nullptr) != SQLITE_OK)
    Fail(sqlite3_errmsg(Db_));
  const int step = sqlite3_step(statement);
  // A count is never negative, so -1 can mark a failed step until the statement is finalized.
  const int64_t count = step == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
  const std::string reason = sqlite3_errmsg(Db_);
  sqlite3_finalize(statement);
  if (count < 0) Fail(reason);
  return static_cast<uint64_t>(count);
}

// Drops a scan left unfinished; one object can run only one scan at a time.
void TSolveCache::StartScan() {
  sqlite3_finalize(Scan_);
  Scan_ = nullptr;
  if (sqlite3_prepare_v2(Db_, "SELECT mover, opponent, score, seal FROM solved", -1, &Scan_, nullptr) !=
      SQLITE_OK)
    Fail(sqlite3_errmsg(Db_));
}

// Returns false after the last row and releases the statement, so another pass needs StartScan
// again. `key` and `score` are meaningful only when it returns true.
bool TSolveCache::NextRow(TCacheKey& key, int& score) {
  const int step = sqlite3_step(Scan_);
  if (step == SQLITE_DONE) {
    sqlite3_finalize(Scan_);
    Scan_ = nullptr;
    return false;
  }
  if (step != SQLITE_ROW) Fail(sqlite3_errmsg(Db_));
  for (int column = 0; column < 4; ++column)
    if (sqlite3_column_type(Scan_, column) != SQLITE_INTEGER) Fail("Damaged: a row that is no number");
  key.Mover = Loaded(sqlite3_column_int64(Scan_, 0));
  key.Opponent = Loaded(sqlite3_column_int64(Scan_, 1));
  score = CheckedScore(key, sqlite3_column_int64(Scan_, 2), sqlite3_column_int64(Scan_, 3),
                       [&](const std::string& message) { Fail(message); });
  return true;
}

}  // namespace wthorize
