/*
 * Runs the merge of solve caches, printing a line for each input as MergeSolveCaches reports it,
 * and turns a RunFailure or a failed output stream into the exit status.
 */
#include "solve_tool/merge_run.h"

#include "io/failure.h"
#include "solve/position_text.h"
#include "solve_cache/merge.h"
#include "solve_tool/solve_run.h"

namespace wthor_solve {

int RunMerge(const std::vector<std::string>& files, std::ostream& out, std::ostream& err) {
  try {
    // ParseOptions refuses --merge with fewer than two files, so files[0] exists and the range
    // after it is not empty.
    wthorize::MergeSolveCaches(files[0], {files.begin() + 1, files.end()},
                               [&](const wthorize::TMergeCount& count) {
                                 out << wthorize::EscapedText(count.Path) << ": " << count.Rows
                                     << " positions, " << count.New << " new\n";
                                 out.flush();
                               });
  } catch (const wthorize::RunFailure& failure) {
    out.flush();
    err << "wthor-solve: " << wthorize::EscapedText(failure.Where) << ": "
        << wthorize::EscapedText(failure.Message) << '\n';
    return ExitFailure;
  }
  // A stream stays failed once a write to it fails, so one test after the merge covers every line
  // printed.
  if (!out) {
    err << "wthor-solve: cannot write the standard output\n";
    return ExitFailure;
  }
  return ExitSuccess;
}

}  // namespace wthor_solve
