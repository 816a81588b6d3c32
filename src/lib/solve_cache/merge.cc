/*
 * Opens the output first, then goes through the inputs in order, looking up each row's key in the
 * output before adding it. A conflict ends the merge by exception, yet rows added before it stay,
 * since closing the output commits its open batch.
 */
#include "solve_cache/merge.h"

#include <sys/stat.h>

#include "io/failure.h"
#include "solve_cache/solve_cache.h"

namespace wthorize {

namespace {

// Device and inode are compared because different spellings or links can name one file; a path
// that stat cannot resolve counts as different.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

void MergeSolveCaches(const std::string& output, const std::vector<std::string>& inputs,
                      const std::function<void(const TMergeCount&)>& report) {
  TSolveCache target(output, TCacheAccess::ReadWrite);
  for (const std::string& path : inputs) {
    TMergeCount count;
    count.Path = path;
    TSolveCache source(path, TCacheAccess::ReadOnly);
    // The output itself: every position is there already, with its score. (Reading it through a
    // second connection while the first writes would wait for itself.)
    if (SameFile(path, output)) {
      count.Rows = source.Count();
    } else {
      source.ForEach([&](const TCacheKey& key, int score) {
        ++count.Rows;
        if (const std::optional<int> stored = target.Find(key)) {
          if (*stored != score)
            FailIo(SolveCacheWhere(path),
                   "Conflict: a position that " + Quoted(output) + " scores " +
                       std::to_string(*stored) + " is scored " + std::to_string(score) + " here");
          return;
        }
        target.Add(key, score);
        ++count.New;
      });
    }
    // Committed before the report, so the counts announced are already stored.
    target.Commit();
    if (report) report(count);
  }
  target.Commit();
}

}  // namespace wthorize
