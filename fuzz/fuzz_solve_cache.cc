// The solve cache (solve_cache/solve_cache.h) opened on arbitrary bytes: a file that is not a
// sound cache is a failure with a message, never a crash, and what a cache that opens gives is
// always a score it may hold, for a position that can be (a score changed in place fails on its
// row's seal, which the fuzzer cannot forge).
//
// Input layout: byte 0, flags: 1 open it read-only (else read-write); 2 also merge it into a new
// cache (solve_cache/merge.h). The rest is the file. Checked for every input:
// - opening and every call either work or throw RunFailure with a message;
// - every row read is a possible position (no square of both sides) with an even score of
//   -64..64, and Find gives each row's score again; the count is the rows read;
// - read-write: a position stored is found with its score after the commit, and a different
//   score for it is refused;
// - a merge that works gives exactly the rows read.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "io/failure.h"
#include "solve_cache/merge.h"
#include "solve_cache/solve_cache.h"

namespace {

using namespace wthorize;

using TRows = std::vector<std::pair<TCacheKey, int>>;

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_solve_cache: %s\n", what);
  std::abort();
}

// A directory of the process's own for the files of one input.
const std::string& Scratch() {
  static const std::string dir = [] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/fuzz_solve_cache.XXXXXX";
    Require(mkdtemp(pattern.data()) != nullptr, "no scratch directory");
    return pattern;
  }();
  return dir;
}

// The database and the files SQLite may keep beside it.
void Remove(const std::string& path) {
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) unlink((path + suffix).c_str());
}

// The rows of a cache that opens; none when it fails (a RunFailure with a message).
bool ReadRows(const std::string& path, TCacheAccess access, TRows& rows) {
  try {
    TSolveCache cache(path, access);
    cache.ForEach([&](const TCacheKey& key, int score) {
      Require((key.Mover & key.Opponent) == 0, "a row of an impossible position");
      Require(IsExactScore(score), "a score that cannot be");
      rows.emplace_back(key, score);
    });
    for (const auto& [key, score] : rows)
      Require(cache.Find(key) == score, "Find disagrees with the scan");
    Require(cache.Count() == rows.size(), "the count is not the rows read");
    if (access == TCacheAccess::ReadWrite) {
      const TCacheKey fresh{0x0000000810000000u, 0x0000001008000000u};
      if (std::none_of(rows.begin(), rows.end(), [&](const auto& row) { return row.first == fresh; })) {
        Require(cache.Add(fresh, 4), "a new position not added");
        cache.Commit();
        Require(cache.Find(fresh) == 4, "a stored score not found");
        bool refused = false;
        try {
          cache.Add(fresh, -8);
        } catch (const RunFailure&) {
          refused = true;
        }
        Require(refused, "a second score for a position taken");
      }
    }
    return true;
  } catch (const RunFailure& failure) {
    Require(!failure.Message.empty(), "a failure without a message");
    rows.clear();
    return false;
  }
}

bool KeyLess(const std::pair<TCacheKey, int>& a, const std::pair<TCacheKey, int>& b) {
  return a.first.Mover != b.first.Mover ? a.first.Mover < b.first.Mover
                                        : a.first.Opponent < b.first.Opponent;
}

void CheckMerge(const std::string& path, TRows rows) {
  const std::string merged = Scratch() + "/merged.db";
  Remove(merged);
  try {
    MergeSolveCaches(merged, {path}, {});
  } catch (const RunFailure& failure) {
    Require(!failure.Message.empty(), "a failure without a message");
    return;
  }
  TRows copied;
  Require(ReadRows(merged, TCacheAccess::ReadOnly, copied), "a merged cache that does not open");
  std::sort(rows.begin(), rows.end(), KeyLess);
  std::sort(copied.begin(), copied.end(), KeyLess);
  Require(copied == rows, "a merge that is not the rows read");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  const std::string path = Scratch() + "/cache.db";
  Remove(path);
  {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
    Require(bool(file), "the file not written");
  }
  TRows rows;
  const TCacheAccess access = flags & 1 ? TCacheAccess::ReadOnly : TCacheAccess::ReadWrite;
  const bool opened = ReadRows(path, access, rows);
  if (opened && (flags & 2)) {
    TRows now;
    if (ReadRows(path, TCacheAccess::ReadOnly, now)) CheckMerge(path, now);
  }
  return 0;
}
