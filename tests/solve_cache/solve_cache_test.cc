// The solve cache: scores kept across openings, batches that survive a killed process, files
// that are no cache (damaged, foreign, of another version) refused before a score is read, and
// merges that are checked and idempotent.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "io/failure.h"
#include "run_fixture.h"
#include "solve_cache/merge.h"
#include "solve_cache/solve_cache.h"

namespace wthorize {
namespace {

class SolveCacheTest : public TempDirTest {
 protected:
  // Runs `sql` on the file `name` with plain SQLite, as another program could.
  void Sql(const std::string& name, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(PathOf(name).c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(result, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
  }

  // The message of the failure that opening `name` throws ("" when it opens).
  std::string OpenFailure(const std::string& name, TCacheAccess access = TCacheAccess::ReadWrite) {
    try {
      TSolveCache cache(PathOf(name), access);
      return "";
    } catch (const RunFailure& failure) {
      EXPECT_EQ(failure.Where, SolveCacheWhere(PathOf(name)));
      return failure.Message;
    }
  }

  void Fill(const std::string& name, uint64_t first, uint64_t count, int score = 2) {
    TSolveCache cache(PathOf(name), TCacheAccess::ReadWrite);
    for (uint64_t i = first; i < first + count; ++i) cache.Add({i, i << 32}, score);
  }
};

TEST_F(SolveCacheTest, ScoresOutliveTheConnection) {
  // The top bit of both words: keys are kept as SQLite's signed integers.
  const TCacheKey high{uint64_t{1} << 63, uint64_t{1} << 62};
  {
    TSolveCache cache(PathOf("c.db"), TCacheAccess::ReadWrite);
    EXPECT_FALSE(cache.Find(high));
    EXPECT_TRUE(cache.Add(high, -64));
    EXPECT_TRUE(cache.Add({0x1, 0x2}, 0));
    EXPECT_FALSE(cache.Add({0x1, 0x2}, 0));  // the same score again changes nothing
    EXPECT_EQ(cache.Find(high), -64);        // seen within its batch
    EXPECT_EQ(cache.Count(), 2u);
  }  // the batch is committed when the cache closes
  TSolveCache cache(PathOf("c.db"), TCacheAccess::ReadOnly);
  EXPECT_EQ(cache.Find(high), -64);
  EXPECT_EQ(cache.Find({0x1, 0x2}), 0);
  EXPECT_FALSE(cache.Find({0x2, 0x1}));
  EXPECT_EQ(cache.Count(), 2u);
  // The seal is part of the file's meaning: caches made by other builds must agree.
  EXPECT_EQ(SolveCacheSeal({1, 2}, 0), 7423842359926491824);
  EXPECT_EQ(SolveCacheSeal({0x0000000810000000u, 0x0000001008000000u}, -64),
            -2491748903908047363);
}

TEST_F(SolveCacheTest, RefusesScoresThatCannotBe) {
  TSolveCache cache(PathOf("c.db"), TCacheAccess::ReadWrite);
  cache.Add({0x1, 0x2}, 10);
  EXPECT_THROW(cache.Add({0x1, 0x2}, 12), RunFailure);  // solved otherwise before: one is wrong
  EXPECT_THROW(cache.Add({0x3, 0x1}, 0), RunFailure);   // a square of both sides
  for (const int score : {-66, 65, 3, 66}) EXPECT_THROW(cache.Add({0x4, 0x8}, score), RunFailure);
  EXPECT_EQ(cache.Find({0x1, 0x2}), 10);
}

TEST_F(SolveCacheTest, KilledProcessLeavesTheLastCommittedBatch) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TSolveCache cache(PathOf("c.db"), TCacheAccess::ReadWrite);
    cache.Add({1, 0}, 2);
    cache.Commit();
    cache.Add({2, 0}, 4);  // in a batch that is never committed
    _exit(0);              // no destructor runs: as if killed
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  TSolveCache cache(PathOf("c.db"), TCacheAccess::ReadWrite);  // the journal rolls back
  EXPECT_EQ(cache.Find({1, 0}), 2);
  EXPECT_FALSE(cache.Find({2, 0}));
  EXPECT_EQ(cache.Count(), 1u);
}

TEST_F(SolveCacheTest, FilesThatAreNoCacheAreRefused) {
  Fill("good.db", 1, 3);
  WriteFile("text.db", std::string(4096, 'x'));
  Sql("foreign.db", "CREATE TABLE solved(a, b, c)");
  Fill("other-id.db", 1, 1);
  Sql("other-id.db", "PRAGMA application_id = 7");
  Fill("later.db", 1, 1);
  Sql("later.db", "PRAGMA user_version = 3");
  Fill("extra.db", 1, 1);
  Sql("extra.db", "CREATE TABLE notes(text)");
  Fill("changed.db", 1, 1);
  Sql("changed.db", "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = replace(sql, "
                    "'BETWEEN -64 AND 64', 'BETWEEN -99 AND 99')");
  Fill("overlap.db", 1, 1);
  Sql("overlap.db", "INSERT INTO solved VALUES (3, 1, 0, 0)");  // a square of both sides
  // Values changed inside sound pages, as SQLite's checks let them be: the seal refuses them.
  Fill("rescored.db", 3, 1);
  Sql("rescored.db", "UPDATE solved SET score = score + 2");
  Fill("moved.db", 3, 1);
  Sql("moved.db", "UPDATE solved SET opponent = opponent + 16");
  const struct {
    const char* Name;
    TCacheAccess Access;
    const char* Message;  // its start
  } cases[] = {
      {"good.db", TCacheAccess::ReadOnly, ""},
      {"text.db", TCacheAccess::ReadWrite, "Not a solve cache: file is not a database"},
      {"foreign.db", TCacheAccess::ReadWrite, "Not a solve cache: the database's application id"},
      {"other-id.db", TCacheAccess::ReadWrite, "Not a solve cache: the database's application id is 7"},
      {"later.db", TCacheAccess::ReadOnly, "A solve cache of version 3"},
      {"extra.db", TCacheAccess::ReadWrite, "Damaged: its tables"},
      {"changed.db", TCacheAccess::ReadWrite, "Damaged: its tables"},
      {"missing.db", TCacheAccess::ReadOnly, "Cannot open it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string message = OpenFailure(c.Name, c.Access);
    EXPECT_EQ(message.substr(0, std::string(c.Message).size()), c.Message) << message;
    if (*c.Message) {
      EXPECT_FALSE(message.empty());
    }
  }
  // Open (the schema holds), but the row is refused when read, never taken for a score.
  const struct {
    const char* Name;
    TCacheKey Key;
    const char* Message;
  } rows[] = {
      {"overlap.db", {3, 1}, "Damaged: a score of 0"},
      {"rescored.db", {3, uint64_t{3} << 32}, "Damaged: a row whose seal does not match"},
      {"moved.db", {3, (uint64_t{3} << 32) + 16}, "Damaged: a row whose seal does not match"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    TSolveCache cache(PathOf(row.Name), TCacheAccess::ReadOnly);
    for (const bool scan : {false, true}) {
      std::string message;
      try {
        if (scan)
          cache.ForEach([&](const TCacheKey& key, int) { EXPECT_FALSE(key == row.Key); });
        else
          cache.Find(row.Key);
      } catch (const RunFailure& failure) {
        message = failure.Message;
      }
      EXPECT_EQ(message.substr(0, std::string(row.Message).size()), row.Message) << scan;
    }
  }
  // An empty file becomes a cache where it may be written, and is no cache to read.
  WriteFile("empty.db", "");
  EXPECT_EQ(OpenFailure("empty.db", TCacheAccess::ReadOnly), "Not a solve cache: an empty database");
  EXPECT_EQ(OpenFailure("empty.db"), "");
  EXPECT_EQ(OpenFailure("empty.db", TCacheAccess::ReadOnly), "");
}

TEST_F(SolveCacheTest, DamagedPagesAreFoundOnOpen) {
  Fill("c.db", 1, 20000);
  std::string bytes = ReadFile("c.db");
  ASSERT_GT(bytes.size(), 16384u);
  const struct {
    const char* Name;
    std::string Bytes;
  } cases[] = {
      {"cut.db", bytes.substr(0, bytes.size() / 2)},
      {"scribbled.db", bytes.substr(0, 8192) + std::string(4096, '\x5a') + bytes.substr(12288)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile(c.Name, c.Bytes);
    const std::string message = OpenFailure(c.Name, TCacheAccess::ReadOnly);
    EXPECT_FALSE(message.empty());
  }
}

TEST_F(SolveCacheTest, MergesAreCheckedAndIdempotent) {
  Fill("a.db", 0, 100);
  Fill("b.db", 50, 100);  // 50 positions in both, with the same scores
  std::vector<TMergeCount> counts;
  const auto report = [&](const TMergeCount& count) { counts.push_back(count); };
  MergeSolveCaches(PathOf("out.db"), {PathOf("a.db"), PathOf("b.db")}, report);
  ASSERT_EQ(counts.size(), 2u);
  EXPECT_EQ(counts[0].Rows, 100u);
  EXPECT_EQ(counts[0].New, 100u);
  EXPECT_EQ(counts[1].Rows, 100u);
  EXPECT_EQ(counts[1].New, 50u);
  const std::string merged = ReadFile("out.db");
  // Again, and the output into itself: nothing changes, not even a byte.
  counts.clear();
  MergeSolveCaches(PathOf("out.db"), {PathOf("b.db"), PathOf("out.db")}, report);
  EXPECT_EQ(counts[0].New, 0u);
  EXPECT_EQ(counts[1].Rows, 150u);
  EXPECT_EQ(ReadFile("out.db"), merged);
  {
    TSolveCache out(PathOf("out.db"), TCacheAccess::ReadOnly);
    EXPECT_EQ(out.Count(), 150u);
    for (uint64_t i = 0; i < 150; ++i) EXPECT_EQ(out.Find({i, i << 32}), 2);
  }
  // A position scored otherwise: the merge fails on that input, naming it.
  Fill("c.db", 149, 2, 4);
  try {
    MergeSolveCaches(PathOf("out.db"), {PathOf("c.db")}, report);
    ADD_FAILURE() << "merged a conflict";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.Where, SolveCacheWhere(PathOf("c.db")));
    EXPECT_EQ(failure.Message.substr(0, 9), "Conflict:");
  }
  // So does a damaged input, before anything of it is merged.
  WriteFile("d.db", "not a database at all, not even close to one.");
  EXPECT_THROW(MergeSolveCaches(PathOf("out.db"), {PathOf("d.db")}, report), RunFailure);
  TSolveCache out(PathOf("out.db"), TCacheAccess::ReadOnly);
  EXPECT_EQ(out.Count(), 150u);
}

}  // namespace
}  // namespace wthorize
