// The progress line on standard error (--progress): the pass, the input, the bytes read of this
// pass's inputs, the part of the whole run done, the games so far, their rate and the time
// left. Redrawn in place at most ten times a second, never wider than the terminal, and cleared
// before every line of the report and at the end of the run, however it ends (the run clears
// it while unwinding); standard output is never touched.
//
// Every figure counts each input once: the bytes and games of the pass under way, and the part
// done is of all the passes the run makes over its inputs.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wthorize {

struct TProgress {
  bool On = false;
  uint64_t TotalBytes = 0;             // every input's size, once
  unsigned Passes = 1;                 // the reads of every input that the run makes
  unsigned PassIndex = 0;              // the read under way, from 0
  uint64_t DoneBefore = 0;             // bytes of this pass's inputs finished
  std::atomic<uint64_t> FileBytes{0};  // bytes read of the current input
  uint64_t Games = 0;                  // game texts met in this pass
  std::string Pass, File;
  std::chrono::steady_clock::time_point Start, PassStart, LastDrawn;
  bool Drawn = false;
  // Solving theoretical scores: the positions that entered the solving window, those that left
  // it and, of them, those solved by this run; the line then shows these and the positions
  // solved a second instead of the games, and the part done is the part read times the share
  // of the positions read that are done.
  bool Solving = false;
  uint64_t PositionsAdded = 0, PositionsDone = 0, PositionsSolved = 0;
  std::chrono::steady_clock::time_point SolveStart;
};

// Starts the clock: `passes` reads of inputs of `totalBytes` bytes.
void StartProgress(TProgress& progress, uint64_t totalBytes, unsigned passes);

// The line of a run that shows it (--progress): on, and started over `totalBytes` in one pass.
void StartProgressLine(TProgress& progress, uint64_t totalBytes);

// The read number `index` (from 0) begins, shown as `name` ("analysing").
void StartProgressPass(TProgress& progress, std::string_view name, unsigned index);

// Redraws the line when the last drawing is at least a tenth of a second old.
void TickProgress(TProgress& progress);

// The current input is done: its bytes count as finished.
void FinishProgressFile(TProgress& progress);

// Clears the line, until the next tick draws it again: before a line of the report, which may
// share the terminal.
void ClearProgress(TProgress& progress);

// Clears the line when it goes out of scope: however the run ends, the progress line does not
// stay on the terminal.
class TProgressClearing {
 public:
  explicit TProgressClearing(TProgress& progress) : Progress(progress) {}
  ~TProgressClearing() { ClearProgress(Progress); }
  TProgressClearing(const TProgressClearing&) = delete;
  TProgressClearing& operator=(const TProgressClearing&) = delete;

 private:
  TProgress& Progress;
};

// The text of the line at `seconds` into the run, in at most `columns` - 1 columns (the last
// column stays free, so that no terminal wraps the line): the input's name is cut in the
// middle first, then the time left and the rate are left out.
std::string ProgressText(const TProgress& progress, double seconds, double passSeconds,
                         size_t columns);

// The width of the terminal on `fd` (TIOCGWINSZ), or 80 when it tells none.
size_t TerminalColumns(int fd);

// `text` in at most `width` bytes: its head and tail around "...".
std::string CutInTheMiddle(std::string_view text, size_t width);

}  // namespace wthorize
